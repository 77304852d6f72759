import QtQuick
import Orvanta.Foundation

// A question answered Yes or No: Yes is always the default button (Return), No the cancel button (Escape),
// whatever the notification's default. `answered(true)` for Yes.
TwoPanelDialog {
    id: root

    property bool defaultYes: true
    // The dialog's accessibility label; empty: none of its own.
    property string label: ""

    signal answered(bool yes)

    symbol: "questionmark.circle.fill"
    foreground: OVTheme.colors.onBrand
    Accessible.role: Accessible.Dialog
    Accessible.name: root.label !== "" ? root.label : root.message

    Row {
        anchors.centerIn: parent
        spacing: 50

        StandardButton {
            objectName: "noButton"
            style: ControlRules.Secondary
            label: qsTrId("ButtonNo")
            keyboardShortcut: "Escape"
            offeredWidth: 120
            Accessible.description: qsTrId("NoButtonHint")
            onClicked: root.answered(false)
        }
        StandardButton {
            objectName: "yesButton"
            style: ControlRules.Primary
            label: qsTrId("ButtonYes")
            keyboardShortcut: "Return"
            offeredWidth: 120
            Accessible.description: qsTrId("YesButtonHint")
            onClicked: root.answered(true)
        }
    }
}
