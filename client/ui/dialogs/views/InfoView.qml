import QtQuick
import Orvanta.Foundation
import Orvanta.Dialogs

// A message the user only acknowledges: the OK button, Return and Escape all emit `acknowledged`; other keys
// go on to the rest of the window. An error shows a cross, anything else an "i".
TwoPanelDialog {
    id: root

    // DialogRules.NotificationType
    property int notificationType: DialogRules.Information

    signal acknowledged()

    symbol: DialogRules.infoIconName(root.notificationType)
    foreground: OVTheme.colors.onBrand
    messageIsHeading: false

    Shortcut {
        sequence: "Escape"
        onActivated: root.acknowledged()
    }

    StandardButton {
        objectName: "okButton"
        anchors.centerIn: parent
        style: ControlRules.Secondary
        label: qsTrId("ButtonOk")
        keyboardShortcut: "Return"
        offeredWidth: 90
        Accessible.description: qsTrId("OkButtonHint")
        onClicked: root.acknowledged()
    }
}
