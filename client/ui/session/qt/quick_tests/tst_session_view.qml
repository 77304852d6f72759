import QtQuick
import QtTest
import Orvanta.Session
import Orvanta.SessionTest

TestCase {
    id: testCase
    name: "SessionView"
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
        SessionView {
            width: 600
            height: 450
        }
    }

    function make() {
        const loops = createTemporaryObject(loopsComponent, testCase)
        loops.setClientState("connected", 0, "")
        const view = createTemporaryObject(viewComponent, testCase, { viewModels: loops.viewModels })
        verify(view)
        return { loops: loops, view: view }
    }

    function test_reconnectingDimsTheWholeScreen() {
        const made = make()
        const layer = findChild(made.view, "reconnectingLayer")
        compare(layer.visible, false)
        made.loops.setReconnecting(true)
        tryCompare(layer, "visible", true)
        compare(layer.width, made.view.width)
        compare(layer.height, made.view.height)
        made.loops.setReconnecting(false)
        tryCompare(layer, "visible", false)
    }

    function test_theFileTransferOnlyModeShowsTheTransferListAlone() {
        const made = make()
        verify(findChild(made.view, "navigation"))
        made.loops.setWindowViewMode("onlyFileTrasfer")
        tryVerify(() => findChild(made.view, "slot_FileTransferPanel") !== null)
        verify(findChild(made.view, "navigation") === null)
        verify(findChild(made.view, "statusBarSlot").visible)
    }

    function test_exitEndsTheSession() {
        const made = make()
        const exit = findChild(made.view, "ExitButton")
        mouseClick(exit)
        tryCompare(made.loops, "sentEvents", ["endSession"])
    }

    function test_theSwitchNoticesSelectTheirPanes() {
        const made = make()
        const pane = findChild(made.view, "pane")
        compare(pane.slotName, "HomeView")
        DefaultNotificationCenter.post("SwitchToFileTransferTab")
        tryCompare(pane, "slotName", "FileTransferPanel")
        DefaultNotificationCenter.post("SwitchToChatTab")
        tryCompare(pane, "slotName", "HomeView")
    }
}
