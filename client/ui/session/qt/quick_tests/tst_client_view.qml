import QtQuick
import QtTest
import Orvanta.Foundation
import Orvanta.Session
import Orvanta.SessionTest

TestCase {
    id: testCase
    name: "ClientView"
    width: 600
    height: 450
    visible: true
    when: windowShown

    Component {
        id: loopsComponent
        SessionTestLoops {}
    }

    Component {
        id: viewComponent
        ClientView {
            width: 600
            height: 450
        }
    }

    Component {
        id: notificationsViewComponent
        Rectangle {
            property QtObject viewModel
            implicitWidth: 420
            implicitHeight: 200
        }
    }

    function make(kind, value, pin) {
        const loops = createTemporaryObject(loopsComponent, testCase)
        loops.setClientState(kind, value, pin)
        const view = createTemporaryObject(viewComponent, testCase, { viewModels: loops.viewModels })
        verify(view)
        return { loops: loops, view: view }
    }

    function test_eachClientStateShowsItsScreen_data() {
        return [
            { tag: "initial", kind: "initial", screen: "initial", content: "initialView", title: false },
            { tag: "prompting", kind: "prompting", screen: "prompt", content: "", title: false },
            { tag: "discovering", kind: "discovering", screen: "progress", content: "", title: false },
            { tag: "authorizing", kind: "authorizing", screen: "consent", content: "", title: true },
            { tag: "connecting", kind: "connecting", screen: "progress", content: "", title: false },
            { tag: "offline", kind: "offline", screen: "offline", content: "", title: false },
            { tag: "connected", kind: "connected", screen: "session", content: "", title: true },
            { tag: "confirmEndSession", kind: "confirmEndSession", screen: "session", content: "", title: true },
            { tag: "disconnected", kind: "disconnected", screen: "disconnected", content: "", title: true },
            { tag: "autoclosing", kind: "autoclosing", value: 30, screen: "disconnected", content: "", title: true },
            { tag: "sessionEnded", kind: "sessionEnded", value: 0, screen: "sessionEnded", content: "", title: true },
            { tag: "sessionEnded closing", kind: "sessionEnded", value: 1, screen: "sessionEnded", content: "",
              title: true },
            { tag: "permissionsDenied", kind: "permissionsDenied", screen: "default", content: "", title: false },
            { tag: "leaving", kind: "leaving", screen: "default", content: "", title: false },
            { tag: "closed", kind: "closed", screen: "default", content: "", title: false }
        ]
    }

    function test_eachClientStateShowsItsScreen(data) {
        const made = make(data.kind, data.value || 0, "")
        tryCompare(made.view, "screen", data.screen)
        const frame = made.view.currentFrame
        verify(frame)
        compare(frame.screen, data.screen)
        verify(frame.contentItem)
        if (data.content !== "")
            compare(frame.contentItem.objectName, data.content)
        compare(findChild(frame, "appTitle").visible, data.title)
    }

    function test_thePromptStartsWithTheClientsCode() {
        const made = make("prompting", 0, "424242")
        tryCompare(made.view, "screen", "prompt")
        tryCompare(findChild(made.view.currentFrame, "codeInput"), "text", "424242")
    }

    function test_progressScreensSayWhatTheClientWaitsFor_data() {
        return [
            { tag: "discovering", kind: "discovering", pin: "123456", message: "T:FetchingSession 123456..." },
            { tag: "discovering without code", kind: "discovering", pin: "", message: "T:FetchingSession ..." },
            { tag: "disconnecting", kind: "disconnecting", pin: "123456", message: "T:Disconnecting..." },
            { tag: "connecting", kind: "connecting", pin: "123456", message: "T:ConnectingShort" },
            { tag: "validatingDevice", kind: "validatingDevice", pin: "", message: "T:ConnectingShort" }
        ]
    }

    function test_progressScreensSayWhatTheClientWaitsFor(data) {
        const made = make(data.kind, 0, data.pin)
        tryCompare(made.view, "screen", "progress")
        tryVerify(() => made.view.currentFrame.contentItem !== null)
        compare(made.view.currentFrame.contentItem.message, data.message)
    }

    function test_theInSessionScreenSurvivesTheEndConfirmation() {
        const made = make("connected", 0, "")
        tryCompare(made.view, "screen", "session")
        const frame = made.view.currentFrame
        made.loops.setClientState("confirmEndSession", 0, "")
        tryCompare(made.view.client, "branch", "session")
        wait(50)
        verify(made.view.currentFrame === frame)
    }

    function test_theDisconnectedScreenSurvivesTheStartOfTheCountdown() {
        const made = make("disconnected", 0, "")
        tryCompare(made.view, "screen", "disconnected")
        const frame = made.view.currentFrame
        made.loops.setClientState("autoclosing", 20, "")
        tryVerify(() => made.view.currentFrame.contentItem.client.autoClosing)
        verify(made.view.currentFrame === frame)
    }

    function test_twoProgressStatesBuildTwoScreens() {
        const made = make("validatingDevice", 0, "")
        tryCompare(made.view, "branch", "validatingDevice")
        const frame = made.view.currentFrame
        made.loops.setClientState("connecting", 0, "")
        tryCompare(made.view, "branch", "connecting")
        verify(made.view.currentFrame !== frame)
        compare(made.view.currentFrame.screen, "progress")
    }

    function test_screensAskTheWindowForTheirSize_data() {
        return [
            { tag: "session", kind: "connected", request: "600x450 animated, resizable" },
            { tag: "prompt", kind: "prompting", request: "400x300, fixed" },
            { tag: "session ended", kind: "sessionEnded", request: "400x300, fixed" },
            { tag: "disconnected", kind: "disconnected", request: "keep, resizable" },
            { tag: "progress", kind: "connecting", request: "keep, fixed" },
            { tag: "initial", kind: "initial", request: "keep, fixed" }
        ]
    }

    function test_screensAskTheWindowForTheirSize(data) {
        const made = make(data.kind, 0, "")
        tryVerify(() => made.loops.windowRequests.length > 0)
        compare(made.loops.windowRequests[made.loops.windowRequests.length - 1], data.request)
    }

    function test_theHighContrastButtonSwitchesThePalette() {
        const made = make("prompting", 0, "")
        tryCompare(made.view, "screen", "prompt")
        const button = made.view.currentFrame.highContrastButton
        const before = OVTheme.isHighContrast
        compare(button.Accessible.description, before ? "T:brieflog-high-contrast-enabled"
                                                      : "T:brieflog-high-contrast-disabled")
        mouseClick(button)
        compare(OVTheme.isHighContrast, !before)
        compare(button.Accessible.description, before ? "T:brieflog-high-contrast-disabled"
                                                      : "T:brieflog-high-contrast-enabled")
        OVTheme.setHighContrast(before)
    }

    function test_aModalQuestionIsShownInASheetUntilOnlyNonModalOnesRemain() {
        const made = make("connected", 0, "")
        made.view.notificationsView = notificationsViewComponent
        made.loops.setNotifications([true])
        tryVerify(() => made.view.notificationSheetWindow !== null)
        const first = made.view.notificationSheetWindow
        compare(first.width, 420)
        compare(first.height, 200)
        // Any update begins the sheet again for the question pending then.
        made.loops.setNotifications([true, false])
        tryVerify(() => made.view.notificationSheetWindow !== first)
        verify(made.view.notificationSheetWindow !== null)
        made.loops.setNotifications([false])
        tryCompare(made.view, "notificationSheetWindow", null)
    }

    function test_withoutTheNotificationsViewNoSheetIsBegun() {
        const made = make("connected", 0, "")
        made.view.notificationsView = null
        made.loops.setNotifications([true])
        wait(100)
        compare(made.view.notificationSheetWindow, null)
    }

    function test_theOfflineScreenIsReadAsOneText() {
        const made = make("offline", 0, "")
        tryCompare(made.view, "screen", "offline")
        const text = findChild(made.view.currentFrame, "offlineText")
        compare(text.Accessible.name, "T:NetworkUnavailable T:NetworkUnavailableHint")
        compare(text.activeFocusOnTab, OVAccessibility.screenReaderEnabled)
    }

    function test_aScreenReaderIsTakenToTheProgressMessage() {
        const before = OVAccessibility.screenReaderEnabled
        OVAccessibility.screenReaderEnabled = true
        const made = make("connecting", 0, "")
        tryVerify(() => made.view.currentFrame && made.view.currentFrame.contentItem)
        const message = made.view.currentFrame.contentItem.messageText
        verify(message.activeFocusOnTab)
        tryVerify(() => message.activeFocus)
        OVAccessibility.screenReaderEnabled = before
    }
}
