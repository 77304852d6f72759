import QtQuick
import Orvanta.Foundation

// The screen while the client waits (a code looked up, the device validated, connecting, disconnecting): the
// message over the brand colour with a spinner 40 points under it. Screen-reader users are taken to the
// message as soon as it appears.
Rectangle {
    id: root

    // Already translated.
    property string message: ""
    readonly property bool screenReaderOn: OVAccessibility.screenReaderEnabled
    readonly property alias messageText: messageText

    color: OVTheme.colors.brand

    Column {
        anchors.centerIn: parent
        spacing: 0

        Text {
            id: messageText

            objectName: "progressMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.message
            color: OVTheme.colors.onBrand
            font: FontScaleManager.standardFont(FontScaleManager.Title)
            activeFocusOnTab: root.screenReaderOn
            Accessible.role: Accessible.StaticText
            Accessible.name: root.message
            Component.onCompleted: ControlRules.post(function() {
                if (root.screenReaderOn)
                    messageText.forceActiveFocus(Qt.OtherFocusReason)
            })
        }

        Item {
            width: 1
            height: 40
        }

        SpinnerView {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            size: 40
            lineWidth: 8
            fillColor: Qt.alpha(OVTheme.colors.onBrand, 0.2)
            foregroundColor: OVTheme.colors.onBrand
        }
    }
}
