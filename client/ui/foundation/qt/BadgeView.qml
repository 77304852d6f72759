import QtQuick
import Orvanta.Foundation

// A count badge: `value` verbatim in semibold `size`-point text in the palette's window colour on `color`,
// 2 points of space before and after, corners of radius 4, a soft shadow 2 points below.
Item {
    id: root

    property string value: ""
    property real size: 10
    property color color: OVTheme.colors.red

    implicitWidth: label.implicitWidth + 4
    implicitHeight: label.implicitHeight
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        x: 0
        y: 2
        width: root.width
        height: root.height
        radius: 4
        color: "#000000"
        opacity: 0.5
    }

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: root.color
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: root.value
        color: OVTheme.colors.window
        font.pointSize: root.size
        font.weight: Font.DemiBold
    }
}
