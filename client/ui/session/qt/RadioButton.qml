import QtQuick
import Orvanta.Foundation
import Orvanta.Session

// A selectable row: a round mark and a title. It keeps no selection: the owner says whether it is selected
// and what a click does. A destructive row is drawn in the danger colour.
Item {
    id: root

    property string title: ""
    // What the screen reader reads instead of the title; empty: the title.
    property string accessibilityTitle: ""
    property bool isSelected: false
    property bool isDestructive: false

    readonly property var roles: SessionRules.radioButtonRoles(isSelected, isDestructive)
    readonly property color labelColor: ControlRules.role(OVTheme.colors, roles.label)
    readonly property color ringColor: ControlRules.role(OVTheme.colors, roles.ring)

    signal clicked()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    activeFocusOnTab: true
    Keys.onSpacePressed: root.clicked()

    Accessible.role: Accessible.RadioButton
    Accessible.name: root.accessibilityTitle !== "" ? root.accessibilityTitle : root.title
    Accessible.checkable: true
    Accessible.checked: root.isSelected
    Accessible.onPressAction: root.clicked()

    Row {
        id: row

        width: root.width
        spacing: 16

        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18

            Rectangle {
                objectName: "ring"
                anchors.fill: parent
                radius: 9
                color: "transparent"
                border.width: 1.5
                border.color: root.ringColor
            }

            Rectangle {
                objectName: "dot"
                anchors.centerIn: parent
                visible: root.isSelected
                width: 9
                height: 9
                radius: 4.5
                color: root.labelColor
            }
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, root.width - 34)
            text: root.title
            wrapMode: Text.WordWrap
            color: root.labelColor
            font.pointSize: FontScaleManager.standardFont(FontScaleManager.Subheadline).pointSize
            font.weight: Font.DemiBold
            Accessible.ignored: true
        }
    }

    // The whole row, the empty part too.
    MouseArea {
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
