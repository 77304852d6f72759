import QtQuick
import Orvanta.Foundation
import Orvanta.Dialogs

// The warning about a server certificate that cannot be trusted: the message under a warning symbol, a box
// that accepts the certificate, Cancel (Escape) and Continue (Return). Continue answers only while the box is
// ticked; Cancel always answers false. A long message scrolls; the box and the buttons stay in view.
Rectangle {
    id: root

    // The asker's message, shown as it comes.
    property string message: ""
    // Carried from the host; the buttons' roles do not depend on it.
    property bool defaultYes: false
    property bool isCheckOn: false
    property real minDialogWidth: 360
    property real maxDialogHeight: 620

    signal answered(bool proceed)

    function press(button) {
        const answer = DialogRules.certAnswer(button, root.isCheckOn)
        if (answer !== undefined)
            root.answered(answer)
    }

    onIsCheckOnChanged: acceptBox.checked = root.isCheckOn

    color: OVTheme.colors.red
    radius: 13
    implicitWidth: Math.max(480, minDialogWidth)
    implicitHeight: Math.max(360, Math.min(upperColumn.implicitHeight + lower.implicitHeight, maxDialogHeight))

    Flickable {
        id: upper
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: lower.top
        contentHeight: upperColumn.implicitHeight
        clip: true

        Column {
            id: upperColumn
            width: upper.width
            topPadding: 10
            bottomPadding: 10
            spacing: 20

            SymbolGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 32
                height: 32
                name: "exclamationmark.circle"
                color: OVTheme.colors.onRed
            }

            Text {
                objectName: "message"
                x: 20
                width: parent.width - 40
                text: root.message
                color: OVTheme.colors.onRed
                font.pixelSize: 13
                font.weight: Font.Medium
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                activeFocusOnTab: OVAccessibility.screenReaderEnabled
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Rectangle {
        id: lower
        anchors.bottom: parent.bottom
        width: parent.width
        implicitHeight: lowerColumn.implicitHeight + 40
        height: implicitHeight
        color: OVTheme.colors.window
        // Rounded with the dialog at the bottom, square where it meets the upper part.
        radius: 13

        Rectangle {
            width: parent.width
            height: 13
            color: OVTheme.colors.window
        }

        Column {
            id: lowerColumn
            anchors.centerIn: parent
            spacing: 30

            CheckboxToggle {
                id: acceptBox
                objectName: "acceptCertificate"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTrId("AcceptCertificate")
                textColor: OVTheme.colors.onWindow
                checked: root.isCheckOn
                onToggled: root.isCheckOn = checked
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 50

                CertWarningButton {
                    objectName: "cancelButton"
                    button: DialogRules.Cancel
                    certificateAccepted: root.isCheckOn
                    label: qsTrId("ButtonCancel")
                    keyboardShortcut: "Escape"
                    Accessible.description: qsTrId("RejectCertificateHint")
                    onPressed: root.press(DialogRules.Cancel)
                }
                CertWarningButton {
                    objectName: "continueButton"
                    button: DialogRules.Continue
                    certificateAccepted: root.isCheckOn
                    enabled: root.isCheckOn
                    label: qsTrId("ButtonContinue")
                    keyboardShortcut: "Return"
                    Accessible.description: qsTrId("AcceptCertificateHint")
                    onPressed: root.press(DialogRules.Continue)
                }
            }
        }
    }

    // The frame: a 2-point border inside the rounded edge.
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: 12
        color: "transparent"
        border.width: 2
        border.color: OVTheme.colors.windowBorder
    }
}
