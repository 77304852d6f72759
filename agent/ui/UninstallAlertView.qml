import QtQuick
import Orvanta.Foundation
import Orvanta.Tarsel

// One result of the uninstall (failure or success): the application's icon, the message and the one "Close"
// button, which is also the default and the cancel button (Return, Enter and Escape press it).
Rectangle {
    id: root

    property string message: ""
    property string buttonLabel: ""

    readonly property real space: 20

    signal closeClicked()

    implicitWidth: 420
    implicitHeight: space + Math.max(icon.height, messageText.implicitHeight) + space + closeButton.height + space
    color: OVTheme.colors.window
    focus: true
    Keys.onPressed: (event) => {
        if (!UninstallRules.alertKeyCloses(event.key))
            return
        event.accepted = true
        root.closeClicked()
    }

    Image {
        id: icon
        objectName: "applicationIcon"
        x: root.space
        y: root.space
        width: 64
        height: 64
        sourceSize.width: 64
        sourceSize.height: 64
        fillMode: Image.PreserveAspectFit
        source: OVTheme.logo
    }

    Text {
        id: messageText
        objectName: "alertMessage"
        x: icon.x + icon.width + root.space
        y: root.space
        width: root.width - x - root.space
        wrapMode: Text.Wrap
        text: root.message
        color: OVTheme.colors.onWindow
        font: FontScaleManager.font(FontScaleManager.Body)
    }

    StandardButton {
        id: closeButton
        objectName: "alertCloseButton"
        x: root.width - width - root.space
        y: root.height - height - root.space
        style: ControlRules.Primary
        label: root.buttonLabel
        onClicked: root.closeClicked()
    }
}
