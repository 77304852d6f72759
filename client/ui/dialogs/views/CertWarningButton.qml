import QtQuick
import Orvanta.Foundation
import Orvanta.Dialogs

// A button of the certificate warning: its colours follow the acceptance box (DialogRules.certButtonRoles);
// square with a one-point border under high contrast, rounded otherwise. Click, its key and Space while
// focused all emit `pressed` (the warning decides whether that answers).
Item {
    id: root

    property int button: DialogRules.Cancel
    property bool certificateAccepted: false
    property string label: ""
    property string keyboardShortcut: ""

    readonly property var roles: DialogRules.certButtonRoles(button, certificateAccepted)

    signal pressed()

    implicitWidth: 90 + 20
    implicitHeight: labelText.implicitHeight + 16
    activeFocusOnTab: true
    Keys.onSpacePressed: root.pressed()
    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.onPressAction: root.pressed()

    Rectangle {
        anchors.fill: parent
        radius: OVTheme.isHighContrast ? 0 : 6
        color: ControlRules.role(OVTheme.colors, root.roles.background)
        border.width: OVTheme.isHighContrast ? 1 : 0
        border.color: ControlRules.role(OVTheme.colors, root.roles.border)
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        visible: root.activeFocus
        color: "transparent"
        border.width: 2
        border.color: OVTheme.colors.onWindowHyperlink
        radius: 8
    }

    Text {
        id: labelText
        anchors.centerIn: parent
        width: 90
        text: root.label
        color: ControlRules.role(OVTheme.colors, root.roles.label)
        font.pixelSize: 14
        font.weight: Font.Light
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }

    TapHandler {
        onTapped: root.pressed()
    }

    HoverHandler {
        onHoveredChanged: hovered ? CursorStack.push() : CursorStack.pop()
    }

    Shortcut {
        sequence: root.keyboardShortcut
        enabled: root.keyboardShortcut !== ""
        onActivated: root.pressed()
    }
}
