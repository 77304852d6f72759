import QtQuick
import Orvanta.Tarsel.Panes

// The logs pane on its own model, as the configure window shows it.
LogsPane {
    viewModel: model
    LogsPaneModel {
        id: model
    }
}
