import QtQuick
import Orvanta.CommandAgent

// Tells the user that automating the Terminal was refused; its button asks for the automation settings.
AIAgentBannerRow {
    id: root

    property var viewModel: null

    function openAutomationSettings() {
        if (root.viewModel)
            root.viewModel.openAutomationSettings()
    }

    symbol: "lock.shield"
    textKey: "AIAgentTerminalAutomationDenied"
    buttonKey: "AIAgentOpenAutomationSettings"
    buttonHintKey: "AIAgentOpenAutomationSettingsHint"
    onTriggered: root.openAutomationSettings()
}
