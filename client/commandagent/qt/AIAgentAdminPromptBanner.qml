import QtQuick
import Orvanta.CommandAgent

// Asks the user to type the administrator password in the elevated Terminal; its button brings that
// window forward.
AIAgentBannerRow {
    id: root

    property var viewModel: null

    function openTerminal() {
        if (root.viewModel)
            root.viewModel.openTerminal()
    }

    symbol: "terminal.fill"
    textKey: "AIAgentElevatedPasswordPrompt"
    buttonKey: "AIAgentOpenTerminal"
    buttonHintKey: "AIAgentOpenTerminalHint"
    onTriggered: root.openTerminal()
}
