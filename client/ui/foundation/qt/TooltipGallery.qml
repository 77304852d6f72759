import QtQuick
import Orvanta.Foundation

// Tooltip bubbles and a shown tooltip, for screenshots.
Rectangle {
    id: gallery
    anchors.fill: parent
    color: OVTheme.colors.window

    Column {
        x: 40
        y: 20
        spacing: 12

        TooltipBubble { text: qsTrId("Reconnecting") }
        TooltipBubble { text: "Word" }
        TooltipView {
            width: 60
            height: 30
            tip: qsTrId("FileTransfer")
            showTooltip: true
            Rectangle { width: 60; height: 30; color: OVTheme.colors.windowBorder }
        }
    }
}
