import QtQuick
import Orvanta.Tarsel.Panes

// The security pane on its own model, as the configure window shows it.
SecurityPane {
    viewModel: model
    SecurityPaneModel {
        id: model
    }
}
