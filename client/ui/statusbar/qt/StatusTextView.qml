import QtQuick
import Orvanta.Foundation
import Orvanta.StatusBar

// The status bar's line of text: what is shared and with whom, the paused text, or who controls or annotates
// the screen; nothing while the screen may not be recorded.
Row {
    id: view

    required property StatusBarViewModels models
    readonly property var tooltips: view.models.textTooltips
    readonly property var helps: view.models.textHelps

    spacing: 4

    Connections {
        target: view.models
        function onApplicationBecameActive() {
            view.models.refreshAccessibilityStatus()
        }
    }

    TooltipView {
        visible: view.models.textElement !== "none"
        anchors.verticalCenter: parent.verticalCenter
        tip: view.tooltips.join("\n")

        Text {
            id: statusText

            objectName: "statusText"
            text: view.models.textStyled
            textFormat: Text.StyledText
            color: OVTheme.colors.onWindowGray
            font.pixelSize: 14
            maximumLineCount: 1
            elide: Text.ElideRight
            activeFocusOnTab: OVAccessibility.screenReaderEnabled
            Accessible.role: Accessible.StaticText
            Accessible.name: view.models.textAccessibilityLabel
            Accessible.description: view.helps.join("\n")
        }
    }
}
