import QtQuick
import Orvanta.Foundation

// The bubble of a tooltip: the text in the system font at 12 points on the palette's tooltip colour, 6
// points of margin left and right, at least 20 points high, never wrapped. Empty text: an empty bubble.
Rectangle {
    id: bubble

    property string text: ""

    implicitWidth: label.implicitWidth + 12
    implicitHeight: Math.max(20, label.implicitHeight)
    width: implicitWidth
    height: implicitHeight
    color: OVTheme.colors.tooltip

    Text {
        id: label
        anchors.centerIn: parent
        text: bubble.text
        color: OVTheme.colors.onTooltip
        font.pointSize: 12
        wrapMode: Text.NoWrap
    }
}
