import QtQuick
import QtTest
import Orvanta.Chat

TestCase {
    id: testCase
    name: "ChatPane"
    width: 420
    height: 520
    visible: true
    when: windowShown

    Component {
        id: modelComponent
        QtObject {
            // As the view model's: a list model with a row per message. (The Qt of the build ships no type
            // information of QtQuick's ListModel for the linter.)
            // qmllint disable
            property var conversation: ListModel {}
            // qmllint enable
            property string typingNotification: ""
            property int attendeeCount: 1
            property bool focusOnChatSwitch: true
            property bool storedFocusOnChat: true
            property string unsentText: ""
            property var sent: []
            property var latest: []
            property var focusValues: []
            property int typingEvents: 0
            function addClientMessage(text) { sent.push(text) }
            function setUnsentText(text) {
                unsentText = text
                if (text.length > 0)
                    typingEvents += 1
            }
            function addFocusOnChatValue(on) { focusValues.push(on) }
            function handleLatestMessage(index, focus) { latest.push([index, focus]) }
        }
    }

    Component {
        id: paneComponent
        ChatPane { width: 420; height: 520 }
    }

    function message(user, text, fromUser) {
        return { user: user, message: text, time: "2:05 PM", fromUser: fromUser,
                 accessibleLabel: user + ". " + text }
    }

    // `messages`, when given, are the conversation before the pane is made.
    function makePane(properties, messages) {
        const model = createTemporaryObject(modelComponent, testCase, properties || {})
        for (const item of messages || [])
            model.conversation.append(item)
        const pane = createTemporaryObject(paneComponent, testCase, { viewModel: model })
        waitForRendering(pane)
        return { model: model, pane: pane }
    }

    function typeIntoEditor(pane, text) {
        const editor = findChild(pane, "chatEditor")
        mouseClick(editor)
        verify(editor.activeFocus)
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i])
        return editor
    }

    function test_returnSendsTheTrimmedLineAndClearsTheRow() {
        const made = makePane()
        const editor = typeIntoEditor(made.pane, " hi there ")
        compare(made.model.unsentText, " hi there ")
        verify(made.model.typingEvents > 0)
        keyClick(Qt.Key_Return)
        compare(made.model.sent, ["hi there"])
        compare(editor.text, "")
        compare(made.pane.message, "")
        compare(made.model.unsentText, "")
    }

    function test_blankLineIsNotSentAndStays() {
        const made = makePane()
        const editor = typeIntoEditor(made.pane, "   ")
        keyClick(Qt.Key_Return)
        compare(made.model.sent, [])
        compare(editor.text, "   ")
    }

    function test_shiftReturnStartsANewLineWithoutSending() {
        const made = makePane()
        const editor = typeIntoEditor(made.pane, "a")
        keyClick(Qt.Key_Return, Qt.ShiftModifier)
        compare(made.model.sent, [])
        compare(editor.text.length, 2)
    }

    function test_sendButtonSendsAndIsDisabledWithoutText() {
        const made = makePane()
        const button = findChild(made.pane, "chatSendButton")
        verify(!button.enabled)
        typeIntoEditor(made.pane, "ok")
        verify(button.enabled)
        mouseClick(button)
        compare(made.model.sent, ["ok"])
    }

    function test_withoutTechnicianTheRowIsDisabled() {
        const made = makePane({ attendeeCount: 0 })
        const input = findChild(made.pane, "chatInput")
        verify(!input.enabled)
        compare(findChild(made.pane, "chatPlaceholder").text, "T:ChatInputUnavailableHint")
        verify(!findChild(made.pane, "chatFocusToggle").enabled)
        made.model.attendeeCount = 2
        compare(findChild(made.pane, "chatPlaceholder").text, "T:ChatSendMessagePlaceholder")
    }

    function test_unsentTextIsRestoredWhenThePaneIsRebuilt() {
        const made = makePane({ unsentText: "draft" })
        compare(findChild(made.pane, "chatEditor").text, "draft")
    }

    function test_newMessagesAreReportedWithTheFocusSwitch() {
        const made = makePane({ focusOnChatSwitch: false })
        made.model.conversation.append(message("Anna", "Hello", false))
        compare(made.model.latest, [[0, false]])
        made.model.focusOnChatSwitch = true
        made.model.conversation.append(message("Me", "Hi", true))
        compare(made.model.latest, [[0, false], [1, true]])
        // A full transcript drops its oldest row for the new one: the new one is still reported.
        made.model.conversation.remove(0)
        made.model.conversation.append(message("Anna", "Again", false))
        compare(made.model.latest, [[0, false], [1, true], [1, true]])
        // An emptied conversation reports nothing.
        made.model.conversation.clear()
        compare(made.model.latest.length, 3)
    }

    function test_focusToggleIsAbsentWithoutTheSwitchAndSendsItsValue() {
        const made = makePane({ focusOnChatSwitch: false })
        verify(!findChild(made.pane, "chatFocusToggle").parent.visible)
        made.model.focusOnChatSwitch = true
        const toggle = findChild(made.pane, "chatFocusToggle")
        verify(toggle.parent.visible)
        waitForRendering(made.pane)
        mouseClick(toggle, 5, toggle.height / 2)
        compare(made.model.focusValues, [false])
    }

    function test_arrowKeysWalkTheTranscriptWhileItHasFocus() {
        const made = makePane({}, [message("A", "1", false), message("B", "2", true), message("C", "3", false)])
        const transcript = findChild(made.pane, "chatTranscript")
        transcript.forceActiveFocus()
        compare(made.pane.selectedMessageIndex, 0)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(made.pane.selectedMessageIndex, 2)
        compare(made.pane.keyboardFocusedMessage, 2)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up)
        compare(made.pane.selectedMessageIndex, 0)
        // Arrow keys in the input row move no selection.
        typeIntoEditor(made.pane, "x")
        compare(made.pane.keyboardFocusedMessage, -1)
        keyClick(Qt.Key_Up)
        compare(made.pane.selectedMessageIndex, 0)
    }

    function test_tabOutOfAnEmptyRowAsksForTheTabButton() {
        const made = makePane()
        const spy = createTemporaryObject(spyComponent, testCase, { target: made.pane,
                                                                    signalName: "tabButtonFocusRequested" })
        const editor = findChild(made.pane, "chatEditor")
        mouseClick(editor)
        keyClick(Qt.Key_Tab)
        verify(!editor.activeFocus)
        spy.wait(1000)
        compare(spy.count, 1)
    }

    function test_tabWithTextMovesToTheSendButtonThenOut() {
        const made = makePane()
        typeIntoEditor(made.pane, "x")
        keyClick(Qt.Key_Tab)
        verify(findChild(made.pane, "chatSendButton").activeFocus)
        keyClick(Qt.Key_Space)
        compare(made.model.sent, ["x"])
        verify(findChild(made.pane, "chatEditor").activeFocus)
    }

    function rowAt(pane, position) {
        const transcript = findChild(pane, "chatTranscript")
        for (let i = 0; i < transcript.contentItem.children.length; ++i) {
            const child = transcript.contentItem.children[i]
            if (child.position === position && child.entry !== undefined)
                return child
        }
        return null
    }

    function test_bubbleMenuCopiesTheMessageAndOffersItsLinks() {
        const text = "see https://a.example and http://b.example/x then"
        const made = makePane({}, [message("Anna", text, false)])
        ChatRules.copyText("")
        const row = rowAt(made.pane, 0)
        verify(row !== null)
        row.showMenu("")
        const menu = findChild(row, "chatContextMenu")
        compare(menu.count, 4)
        compare(menu.itemAt(0).text, "T:ChatContextMenuCopy")
        compare(menu.itemAt(2).url, "https://a.example")
        compare(menu.itemAt(3).url, "http://b.example/x")
        menu.itemAt(0).triggered()
        menu.close()
        // The clipboard now holds the whole message, which contains the first link: that one is offered.
        row.showMenu("")
        compare(menu.count, 3)
        compare(menu.itemAt(2).url, "https://a.example")
        menu.close()
        // A selection holding the second link narrows the menu to it.
        row.showMenu("http://b.example/x")
        compare(menu.count, 3)
        compare(menu.itemAt(2).text, "T:ChatContextMenuOpenLink")
        compare(menu.itemAt(2).url, "http://b.example/x")
        menu.close()
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
