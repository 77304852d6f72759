import QtQuick
import Orvanta.Foundation

// The frame of a dialog in a window of its own: a 2-point `windowBorder` border with corners of radius 13
// inside the content's edge and, under high contrast, a 3-point `brand` frame around it (the whole then 6
// points wider and taller than the content).
Item {
    id: root

    default property alias content: holder.data
    readonly property real frame: OVTheme.isHighContrast ? 3 : 0

    implicitWidth: holder.childrenRect.width + 2 * frame
    implicitHeight: holder.childrenRect.height + 2 * frame

    Rectangle {
        anchors.fill: parent
        visible: OVTheme.isHighContrast
        color: OVTheme.colors.brand
    }

    Item {
        id: holder
        anchors.fill: parent
        anchors.margins: root.frame
    }

    Rectangle {
        anchors.fill: holder
        color: "transparent"
        radius: 13
        border.width: 2
        border.color: OVTheme.colors.windowBorder
    }
}
