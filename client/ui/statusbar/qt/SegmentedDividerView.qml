pragma ComponentBehavior: Bound
import QtQuick

// A divider line of coloured pieces, left to right, with optional bands above and below it.
Column {
    id: root

    // [{ width, color }]
    property var segments: []
    property real lineHeight: 1
    // { height, color } or null.
    property var topPadding: null
    property var bottomPadding: null

    spacing: 0

    Rectangle {
        width: root.width
        height: root.topPadding ? root.topPadding.height : 0
        color: root.topPadding ? root.topPadding.color : "transparent"
    }

    Row {
        spacing: 0

        Repeater {
            model: root.segments

            Rectangle {
                required property var modelData
                width: modelData.width
                height: root.lineHeight
                color: modelData.color
            }
        }
    }

    Rectangle {
        width: root.width
        height: root.bottomPadding ? root.bottomPadding.height : 0
        color: root.bottomPadding ? root.bottomPadding.color : "transparent"
    }
}
