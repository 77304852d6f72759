import QtQuick
import Orvanta.Foundation

// Checkboxes, the chat checkbox, tab buttons and the spinner, for screenshots.
Rectangle {
    id: gallery
    anchors.fill: parent
    color: OVTheme.colors.window

    Column {
        x: 20
        y: 20
        spacing: 12

        CheckboxToggle { text: qsTrId("AboutCheckForUpdates") }
        CheckboxToggle { text: qsTrId("DeleteDownloads"); checked: true }
        CheckboxToggle {
            text: qsTrId("DeleteFilesTitle")
            checked: true
            tint: OVTheme.colors.onWindowDanger
            spacing: 20
        }
        ChatCheckboxToggle { text: qsTrId("FocusOnChatMessage"); checked: true }
        ChatCheckboxToggle { text: qsTrId("FocusOnChatMessage"); checked: true; sessionHasAgents: false }

        Row {
            spacing: 20
            TabButton {
                width: 40
                height: 20
                orientation: ControlRules.Up
                color: OVTheme.colors.window
                borderColor: OVTheme.colors.windowBorder
            }
            TabButton {
                width: 40
                height: 20
                orientation: ControlRules.Down
                color: OVTheme.colors.window
                borderColor: OVTheme.colors.windowBorder
            }
            SpinnerView {
                size: 20
                lineWidth: 3
                fillColor: OVTheme.colors.windowBorder
                foregroundColor: OVTheme.colors.brand
            }
        }
    }
}
