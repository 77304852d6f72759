import QtQuick
import Orvanta.Foundation

// Lays a BadgeView over the top-trailing corner of its content, moved by (offsetX, offsetY), whenever
// `badgeText` is a text (an empty text gives an empty badge; null or undefined, none). The content keeps its
// size and place.
Item {
    id: root

    default property alias content: holder.data
    property var badgeText: undefined
    property real size: 10
    property real offsetX: 0
    property real offsetY: 0
    property color color: OVTheme.colors.red

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    BadgeView {
        objectName: "badge"
        visible: typeof root.badgeText === "string"
        value: typeof root.badgeText === "string" ? root.badgeText : ""
        size: root.size
        color: root.color
        x: root.width - width + root.offsetX
        y: root.offsetY
    }
}
