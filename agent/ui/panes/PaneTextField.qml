import QtQuick
import Orvanta.Foundation

// A rounded-border text field: `text` follows the model, `edited` reports what the person types, `accepted`
// is Return. `masked` hides the characters. The placeholder shows while the field is empty.
Rectangle {
    id: root

    property string text: ""
    property string placeholder: ""
    property bool masked: false
    readonly property alias fieldFocused: input.activeFocus
    readonly property alias input: input

    signal edited(string text)
    signal accepted()

    implicitWidth: 200
    implicitHeight: 22
    radius: 5
    color: enabled ? OVTheme.colors.window : OVTheme.colors.grayTint2
    border.width: 1
    border.color: input.activeFocus ? OVTheme.colors.accent : OVTheme.colors.grayTint1

    TextInput {
        id: input
        objectName: "input"
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        font.pixelSize: 13
        color: root.enabled ? OVTheme.colors.onWindow : OVTheme.colors.gray
        echoMode: root.masked ? TextInput.Password : TextInput.Normal
        text: root.text
        onTextEdited: root.edited(input.text)
        onAccepted: root.accepted()
    }

    Text {
        objectName: "placeholder"
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: input.text.length === 0 && root.placeholder.length > 0
        text: root.placeholder
        font.pixelSize: 13
        color: OVTheme.colors.gray
    }
}
