import QtQuick
import Orvanta.Foundation
import Orvanta.Chat

// The chat pane of the session's home view: the transcript with the typing notice at its foot, the
// focus-on-chat checkbox (when the session allows it) and the input row. `viewModel` is a ChatPaneModel
// the embedding view keeps for the session, so the unsent text survives a rebuilt pane. Up and Down walk
// through the messages while the transcript has focus; forward Tab out of the input row asks for the home
// view's tab button (`tabButtonFocusRequested`, 0.01 s later). The conversation is a list model that inserts
// and removes rows as the transcript changes, so the transcript keeps the rows it already shows.
Rectangle {
    id: pane

    property var viewModel: null
    // The text being written; restored from and written back to the view model.
    property string message: ""
    property bool focusOnChat: true
    property int selectedMessageIndex: -1
    property int keyboardFocusedMessage: -1

    signal tabButtonFocusRequested()

    // The view model's list model or, in a fixture, an array of entries.
    readonly property var conversation: pane.viewModel ? pane.viewModel.conversation : null
    readonly property int count: !pane.conversation ? 0
                                 : pane.conversation.length !== undefined ? pane.conversation.length
                                                                          : pane.conversation.count
    readonly property int attendeeCount: pane.viewModel ? pane.viewModel.attendeeCount : 0
    readonly property bool focusSwitch: pane.viewModel ? pane.viewModel.focusOnChatSwitch : true
    readonly property bool storedFocusOnChat: pane.viewModel ? pane.viewModel.storedFocusOnChat : true
    readonly property string typingNotification: pane.viewModel ? pane.viewModel.typingNotification : ""
    readonly property real fontScale: FontScaleManager.fontScale

    function sendMessage() {
        const text = ChatRules.textToSend(pane.message)
        if (text.length === 0 || !pane.viewModel)
            return
        pane.viewModel.addClientMessage(text)
        pane.message = ""
    }

    function select(position) {
        transcript.forceActiveFocus(Qt.MouseFocusReason)
        pane.selectedMessageIndex = position
        pane.keyboardFocusedMessage = position
        transcript.positionViewAtIndex(position, ListView.Center)
    }

    function move(up) {
        const next = ChatRules.moveSelection(pane.selectedMessageIndex, pane.count, up)
        if (next < 0)
            return
        pane.selectedMessageIndex = next
        pane.keyboardFocusedMessage = next
        transcript.positionViewAtIndex(next, ListView.Center)
    }

    color: OVTheme.colors.window

    Component.onCompleted: {
        if (pane.viewModel) {
            pane.message = pane.viewModel.unsentText
            pane.focusOnChat = pane.viewModel.storedFocusOnChat
        }
    }
    onMessageChanged: {
        if (pane.viewModel)
            pane.viewModel.setUnsentText(pane.message)
    }
    onStoredFocusOnChatChanged: pane.focusOnChat = pane.storedFocusOnChat
    onFocusOnChatChanged: {
        if (pane.viewModel)
            pane.viewModel.addFocusOnChatValue(pane.focusOnChat)
    }
    // A newly arrived message: show it and let the view model decide whether the chat comes forward. Not on
    // the first showing (no change then), nor for a conversation emptied.
    function showLatest(index) {
        if (index < 0 || !pane.viewModel)
            return
        endTimer.restart()
        pane.viewModel.handleLatestMessage(index, pane.focusSwitch && pane.storedFocusOnChat)
    }
    // Only a list model tells of new rows; a fixture's array has no signals to follow.
    Connections {
        target: pane.conversation && pane.conversation.rowsInserted !== undefined ? pane.conversation : null
        function onRowsInserted(parent, first, last) { pane.showLatest(last) }
        function onModelReset() { pane.showLatest(pane.count - 1) }
    }
    onSelectedMessageIndexChanged: {
        if (pane.selectedMessageIndex >= 0 && pane.selectedMessageIndex < pane.count)
            transcript.positionViewAtIndex(pane.selectedMessageIndex, ListView.Center)
    }

    // Once the view has its new rows; a burst of messages moves it once.
    Timer {
        id: endTimer
        interval: 0
        onTriggered: transcript.positionViewAtEnd()
    }

    Timer {
        id: tabForwardTimer
        interval: 10
        onTriggered: pane.tabButtonFocusRequested()
    }

    Item {
        id: transcriptArea
        anchors.top: parent.top
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: inputArea.top
        anchors.bottomMargin: 8
        anchors.leftMargin: -1
        anchors.rightMargin: -1

        ListView {
            id: transcript
            objectName: "chatTranscript"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: typing.top
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            clip: true
            spacing: 12
            model: pane.conversation
            boundsBehavior: Flickable.StopAtBounds
            activeFocusOnTab: pane.count > 0
            focus: false
            keyNavigationEnabled: false

            Accessible.role: Accessible.List
            Accessible.name: qsTrId("ChatTranscript")
            Accessible.description: ChatRules.transcriptHint(pane.count === 0)

            onActiveFocusChanged: {
                if (activeFocus && pane.count > 0) {
                    pane.selectedMessageIndex = 0
                    pane.keyboardFocusedMessage = 0
                } else if (!activeFocus) {
                    pane.keyboardFocusedMessage = -1
                }
            }
            Keys.onUpPressed: (event) => { event.accepted = pane.count > 0; pane.move(true) }
            Keys.onDownPressed: (event) => { event.accepted = pane.count > 0; pane.move(false) }

            // Delegates reach the pane by its id; this linter cannot follow that.
            // qmllint disable unqualified
            delegate: ChatMessageRow {
                required property var model
                required property int index
                width: transcript.width
                entry: model.modelData !== undefined ? model.modelData : model
                position: index
                keyboardFocused: transcript.activeFocus && pane.keyboardFocusedMessage === index
                onTapped: (position) => pane.select(position)
            }
            // qmllint enable unqualified
        }

        Rectangle {
            id: typing
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: pane.typingNotification.length > 0 ? typingText.implicitHeight + 8 : 0
            color: OVTheme.colors.window
            visible: height > 0

            Text {
                id: typingText
                objectName: "chatTypingNotice"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                text: pane.typingNotification
                font.pointSize: FontScaleManager.standardFont(FontScaleManager.Caption).pointSize * pane.fontScale
                font.weight: Font.DemiBold
                color: OVTheme.colors.onWindow
                elide: Text.ElideRight
            }
        }
    }

    Item {
        id: inputArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        anchors.bottomMargin: 8
        height: inputColumn.implicitHeight

        RoundedCornerShape {
            anchors.fill: parent
            radius: 8
            corners: 15
            color: OVTheme.colors.grayTint3
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: OVTheme.colors.windowBorder
        }

        Column {
            id: inputColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 4

            Item {
                width: parent.width
                height: focusToggle.implicitHeight + 6
                visible: pane.focusSwitch

                ChatCheckboxToggle {
                    id: focusToggle
                    objectName: "chatFocusToggle"
                    x: 8
                    y: 6
                    width: parent.width - 16
                    text: qsTrId("FocusOnChatMessage")
                    textColor: OVTheme.colors.onGrayTint1
                    sessionHasAgents: pane.attendeeCount > 0
                    checked: pane.focusOnChat
                    onToggled: pane.focusOnChat = focusToggle.checked
                }
            }

            ChatInputView {
                id: input
                objectName: "chatInput"
                width: parent.width
                text: pane.message
                isEnabled: pane.attendeeCount > 0
                placeholder: pane.attendeeCount > 0 ? qsTrId("ChatSendMessagePlaceholder")
                                                    : qsTrId("ChatInputUnavailableHint")
                onEdited: (text) => pane.message = text
                onSend: pane.sendMessage()
                onTabForward: tabForwardTimer.restart()
            }
        }
    }
}
