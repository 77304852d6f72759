import QtQuick
import Orvanta.Foundation
import Orvanta.Dialogs

// Asks for the user name and password of an authenticating proxy. Save (Return) answers with the two texts
// as typed; Cancel (Escape) answers with two empty texts whatever was typed. The password field never shows
// its characters, and the prompt neither keeps nor logs what was typed.
Rectangle {
    id: root

    // The asker's message, shown as it comes.
    property string message: ""
    property real minDialogWidth: 360
    // The height beyond which the upper part scrolls (the default dialog height).
    property real maxDialogHeight: 620

    signal answered(bool ok, string user, string password)

    function answer(save) {
        const result = DialogRules.proxyAnswer(save, userField.text, passwordField.text)
        userField.text = ""
        passwordField.text = ""
        root.answered(result.ok, result.user, result.password)
    }

    color: "white"
    implicitWidth: 480
    implicitHeight: Math.min(upperColumn.implicitHeight + 80, root.maxDialogHeight)

    Flickable {
        id: upper
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bar.top
        contentHeight: upperColumn.implicitHeight
        clip: true
        Accessible.role: Accessible.Grouping

        Rectangle {
            width: upper.width
            height: Math.max(upper.height, upperColumn.implicitHeight)
            color: OVTheme.colors.brand
        }

        Column {
            id: upperColumn
            x: 40
            width: upper.width - 80
            topPadding: 20
            bottomPadding: 20
            spacing: 16

            Column {
                width: parent.width
                spacing: 10
                // A computer on its network: the connection goes through a proxy.
                Image {
                    objectName: "proxySymbol"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 24
                    height: 24
                    sourceSize.width: 48
                    sourceSize.height: 48
                    source: ControlRules.glyphSource("rectangle.connected.to.line.below", OVTheme.colors.onBrand)
                    Accessible.ignored: true
                }
                Text {
                    width: parent.width
                    text: root.message
                    color: OVTheme.colors.onBrand
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
            }

            Column {
                width: parent.width
                spacing: 8
                Text {
                    text: qsTrId("User")
                    color: OVTheme.colors.onBrand
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
                Rectangle {
                    width: parent.width
                    height: 36
                    radius: 6
                    color: "white"
                    TextInput {
                        id: userField
                        objectName: "userField"
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        verticalAlignment: TextInput.AlignVCenter
                        color: "black"
                        clip: true
                        selectByMouse: true
                        activeFocusOnTab: true
                        Accessible.role: Accessible.EditableText
                        Accessible.name: qsTrId("User")
                        // Return and the keypad's Enter in either field save, as the Save button's Return
                        // shortcut does (which takes neither the keypad's Enter nor a key that comes before
                        // the window is active).
                        onAccepted: root.answer(true)
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 8
                Text {
                    text: qsTrId("Password")
                    color: OVTheme.colors.onBrand
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
                Rectangle {
                    width: parent.width
                    height: 36
                    radius: 6
                    color: "white"
                    TextInput {
                        id: passwordField
                        objectName: "passwordField"
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        verticalAlignment: TextInput.AlignVCenter
                        echoMode: TextInput.Password
                        color: "black"
                        clip: true
                        activeFocusOnTab: true
                        Accessible.role: Accessible.EditableText
                        Accessible.passwordEdit: true
                        Accessible.name: qsTrId("Password")
                        onAccepted: root.answer(true)
                    }
                }
            }
        }
    }

    Rectangle {
        id: bar
        anchors.bottom: parent.bottom
        width: parent.width
        height: 80
        color: "white"

        Row {
            anchors.centerIn: parent
            spacing: 50

            StandardButton {
                objectName: "saveButton"
                style: ControlRules.Primary
                label: qsTrId("ButtonSave")
                keyboardShortcut: "Return"
                offeredWidth: 120
                Accessible.description: qsTrId("SaveButtonHint")
                onClicked: root.answer(true)
            }
            StandardButton {
                objectName: "cancelButton"
                style: ControlRules.Secondary
                label: qsTrId("ButtonCancel")
                keyboardShortcut: "Escape"
                offeredWidth: 120
                Accessible.description: qsTrId("CancelButtonHint")
                onClicked: root.answer(false)
            }
        }
    }
}
