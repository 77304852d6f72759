import QtQuick
import Orvanta.Foundation

// The frame of a dialog in a window of its own: the content clipped to corners of radius 13 with a 2-point
// `windowBorder` border inside its edge and, under high contrast, a 3-point `brand` frame around it (the whole
// then 6 points wider and taller than the content).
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

    // The content clipped to the rounded frame: outside it shows what is behind, the high-contrast frame or
    // the window.
    RoundedCornerShape {
        anchors.fill: holder
        radius: 13
        inverted: true
        color: OVTheme.isHighContrast ? OVTheme.colors.brand
                                      : (root.Window.window ? root.Window.window.color : "transparent")
    }

    Rectangle {
        anchors.fill: holder
        color: "transparent"
        radius: 13
        border.width: 2
        border.color: OVTheme.colors.windowBorder
    }
}
