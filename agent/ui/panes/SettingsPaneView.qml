import QtQuick
import Orvanta.Tarsel.Panes

// The settings pane on its own model, as the configure window shows it.
SettingsPane {
    viewModel: model
    SettingsPaneModel {
        id: model
    }
}
