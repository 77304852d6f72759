import QtQuick
import Orvanta.Foundation
import Orvanta.Chat
import Orvanta.Session
import Orvanta.StatusBar

// The screen while a session runs: a line, the session status bar, a second line and the main area (the
// navigation with its panes, or the transfer list alone in the file-transfer-only mode). While the connection
// is re-established a grey layer at half opacity covers all of it.
Item {
    id: root

    required property SessionViewModels viewModels
    // The session window's view model, the root view's.
    required property SessionViewModel sessionViewModel
    // The chat lives as long as the session screen: it survives changes of the selected pane.
    readonly property ChatPaneModel chatViewModel: ChatPaneModel {}

    readonly property SessionScreenState state: viewModels.sessionScreenState(root)
    readonly property bool onlyFileTransfer: SessionRules.onlyFileTransfer(state.windowViewMode)
    readonly property alias mainArea: mainLoader.item

    // The main area is replaced, with what it owned, when the mode changes.
    function showMainArea() {
        if (root.onlyFileTransfer)
            mainLoader.setSource("FileTransferScreen.qml", {})
        else
            mainLoader.setSource("SessionViewNavigation.qml", {
                viewModels: root.viewModels,
                sessionViewModel: root.sessionViewModel,
                chatViewModel: root.chatViewModel
            })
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

            SessionStatusBar {
                objectName: "statusBar"
                width: parent.width
                sessionViewModel: root.sessionViewModel
                agentIndicator: Component {
                    AgentView {
                        // The status bar loads this in its icon row; the count is this screen's.
                        viewersCount: root.sessionViewModel ? root.sessionViewModel.viewersCount : 0 // qmllint disable unqualified
                    }
                }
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
