import QtQuick
import Orvanta.Foundation

// The frame of the notifications view shown as a sheet: nothing outside high contrast; under it the content
// clipped to corners of radius 13 inside a 3-point `brand` frame (the ring of SheetBorderOverlay marks the
// sheet's edge).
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

    // The rounded clip: the frame's colour over the content's corners.
    RoundedCornerShape {
        anchors.fill: holder
        visible: OVTheme.isHighContrast
        radius: 13
        inverted: true
        color: OVTheme.colors.brand
    }
}
