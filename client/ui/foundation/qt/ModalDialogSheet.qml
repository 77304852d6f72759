import QtQuick
import Orvanta.Foundation

// The frame of the notifications view shown as a sheet: outside high contrast a 1-point `windowBorder` edge
// (the sheet's white lower half would otherwise run into a white pane beneath it); under it the content clipped
// to corners of radius 13 inside a 3-point `brand` frame (the ring of SheetBorderOverlay marks the sheet's edge).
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

    // Square, as the sheet's window is: it shows the same with and without a compositor.
    Rectangle {
        anchors.fill: parent
        visible: !OVTheme.isHighContrast
        color: "transparent"
        border.width: 1
        border.color: OVTheme.colors.windowBorder
    }

    // The rounded clip: the frame's colour over the content's corners.
    RoundedCornerShape {
        anchors.fill: holder
        visible: OVTheme.isHighContrast
        radius: 13
        inverted: true
        color: OVTheme.colors.brand
    }
}
