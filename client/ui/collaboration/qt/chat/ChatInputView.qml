import QtQuick
import Orvanta.Foundation
import Orvanta.Chat

// The row at the foot of the chat pane: a multi-line editor with a placeholder and a round send button. It
// keeps no message: `text` is the pane's, changed through `edited`; `send` asks the pane to send it. What
// Tab, Space and Return do where focus is comes from ChatRules.inputKey.
Item {
    id: root

    property string text: ""
    property bool isEnabled: true
    property string placeholder: ""
    property int focusedField: ChatRules.None

    // The user changed the text in the editor.
    signal edited(string text)
    signal send()
    // Focus left the row forwards (on a later turn of the event loop).
    signal tabForward()

    readonly property real fontScale: FontScaleManager.fontScale
    readonly property bool textEmpty: root.text.length === 0

    function setFocusedField(field) {
        root.focusedField = field
        if (field === ChatRules.TextField)
            editor.forceActiveFocus(Qt.TabFocusReason)
        else if (field === ChatRules.SendButton)
            sendButton.forceActiveFocus(Qt.TabFocusReason)
        else if (field === ChatRules.Container)
            area.forceActiveFocus(Qt.TabFocusReason)
        else {
            editor.focus = false
            sendButton.focus = false
            area.focus = false
        }
    }

    function handleKey(event) {
        const shift = (event.modifiers & Qt.ShiftModifier) !== 0
        const outcome = ChatRules.inputKey(event.key, shift, root.focusedField, root.textEmpty, root.isEnabled)
        if (outcome.send)
            root.send()
        if (outcome.focus !== root.focusedField || outcome.tabForward)
            root.setFocusedField(outcome.focus)
        if (outcome.tabForward)
            ControlRules.post(function() { root.tabForward() })
        // Focus already moved on: Qt's own focus chain must not move it a second time.
        event.accepted = outcome.handled || outcome.tabForward
    }

    implicitHeight: ChatRules.inputRowHeight(root.fontScale)
    height: implicitHeight
    enabled: root.isEnabled

    onIsEnabledChanged: {
        if (!root.isEnabled)
            root.setFocusedField(ChatRules.None)
    }

    RoundedCornerShape {
        anchors.fill: parent
        radius: 8
        corners: 15
        color: OVTheme.colors.window
    }

    // The text area: placeholder under the editor, rounded on top.
    Item {
        id: area
        objectName: "chatInputArea"
        anchors.left: parent.left
        anchors.right: sendButton.left
        anchors.rightMargin: 6
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        clip: true
        activeFocusOnTab: root.isEnabled
        Keys.onPressed: (event) => root.handleKey(event)
        onActiveFocusChanged: if (activeFocus) root.focusedField = ChatRules.Container

        Accessible.role: Accessible.EditableText
        Accessible.name: qsTrId("ChatInputLabel")
        Accessible.description: root.isEnabled ? qsTrId("ChatInputActiveHint") : qsTrId("ChatInputUnavailableHint")

        Text {
            objectName: "chatPlaceholder"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -1.5
            text: root.placeholder
            font.pointSize: 16 * root.fontScale
            color: OVTheme.colors.onWindow
            opacity: root.textEmpty ? 0.5 : 0
            Accessible.ignored: true
        }

        Flickable {
            id: flick
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.topMargin: 6
            anchors.bottomMargin: 1
            contentWidth: width
            contentHeight: editor.contentHeight
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds

            TextEdit {
                id: editor
                objectName: "chatEditor"
                width: flick.width
                height: Math.max(24, contentHeight)
                text: root.text
                enabled: root.isEnabled
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font.pointSize: 16 * root.fontScale
                color: OVTheme.colors.onWindow
                selectByMouse: true
                activeFocusOnTab: false
                Keys.onPressed: (event) => root.handleKey(event)
                onActiveFocusChanged: if (activeFocus) root.focusedField = ChatRules.TextField
                onTextChanged: {
                    if (editor.text !== root.text)
                        root.edited(editor.text)
                }
                onCursorRectangleChanged: {
                    if (cursorRectangle.y + cursorRectangle.height > flick.contentY + flick.height)
                        flick.contentY = cursorRectangle.y + cursorRectangle.height - flick.height
                    else if (cursorRectangle.y < flick.contentY)
                        flick.contentY = cursorRectangle.y
                }
                Accessible.ignored: true
            }
        }
    }

    Item {
        id: sendButton
        objectName: "chatSendButton"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        enabled: ChatRules.sendButtonEnabled(root.isEnabled, root.textEmpty)
        activeFocusOnTab: enabled
        Keys.onPressed: (event) => root.handleKey(event)
        onActiveFocusChanged: if (activeFocus) root.focusedField = ChatRules.SendButton

        Accessible.role: Accessible.Button
        Accessible.name: qsTrId("ChatSendButton")
        Accessible.onPressAction: if (sendButton.enabled) root.send()

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: OVTheme.colors.window
            border.width: sendButton.activeFocus ? 2 : 0
            border.color: OVTheme.colors.accent
        }

        Image {
            width: 16
            height: 16
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: -5
            rotation: 45
            sourceSize.width: 32
            sourceSize.height: 32
            source: ControlRules.glyphSource("paperplane.fill", OVTheme.colors.onWindow)
            opacity: sendButton.enabled ? 1 : 0.4
            Accessible.ignored: true
        }

        TapHandler {
            onTapped: root.send()
        }

        HoverHandler {
            enabled: !root.textEmpty
            onHoveredChanged: hovered ? CursorStack.push() : CursorStack.pop()
        }
    }
}
