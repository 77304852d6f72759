import QtQuick
import Orvanta.Foundation
import Orvanta.Session

// The screen while a session runs: a line, the session status bar, a second line and the main area (the
// navigation with its panes, or the transfer list alone in the file-transfer-only mode). While the connection
// is re-established a grey layer at half opacity covers all of it.
Item {
    id: root

    required property SessionViewModels viewModels
    // The session window's view model (status bar's module); null until it exists.
    property var sessionViewModel: null

    readonly property SessionScreenState state: viewModels.sessionScreenState(root)
    readonly property bool onlyFileTransfer: SessionRules.onlyFileTransfer(state.windowViewMode)
    readonly property alias mainArea: mainLoader.item

    // The main area is replaced, with what it owned, when the mode changes.
    function showMainArea() {
        if (root.onlyFileTransfer)
            // Seam: the file-transfer panel of the transfer views' module.
            mainLoader.setSource("SlotPlaceholder.qml", { slotName: "FileTransferPanel" })
        else
            mainLoader.setSource("SessionViewNavigation.qml", { viewModels: root.viewModels })
    }

    onOnlyFileTransferChanged: root.showMainArea()
    Component.onCompleted: root.showMainArea()

    Rectangle {
        anchors.fill: parent
        color: OVTheme.colors.windowBackgroud

        Column {
            anchors.fill: parent
            spacing: 0

            Rectangle {
                width: parent.width
                height: 1
                color: OVTheme.colors.windowHeader
            }

            // Seam: the status bar's SessionStatusBar.
            SlotPlaceholder {
                objectName: "statusBarSlot"
                slotName: "SessionStatusBar"
                width: parent.width
                height: 44
                color: "white"
            }

            Rectangle {
                width: parent.width
                height: 1
                color: OVTheme.colors.gray
            }

            Loader {
                id: mainLoader

                width: parent.width
                height: parent.height - y
            }
        }
    }

    Rectangle {
        objectName: "reconnectingLayer"
        anchors.fill: parent
        visible: root.state.reconnecting
        color: Qt.rgba(0.3, 0.3, 0.3, 0.5)

        // Drawn above the session: it also keeps pointer input from the views under it.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
        }
    }
}
