import QtQuick
import Orvanta.Chat
import Orvanta.Session
import Orvanta.FileTransfer
import Orvanta.ScreenSelection
import Orvanta.StatusBar

// The pane of the selected navigation entry: the home pane (chat above the brief log), the transfer list or
// the screen choice. A change of entry replaces the pane and what it owned; the chat's view model is the
// session screen's and stays.
Item {
    id: pane

    property string itemType: "home"
    required property SessionViewModel sessionViewModel
    property ChatPaneModel chatViewModel: null

    objectName: "pane_" + itemType

    HomeView {
        id: home

        objectName: "homePane"
        anchors.fill: parent
        visible: pane.itemType === "home"
        sessionViewModel: pane.sessionViewModel
        // The chat is the session screen's: one chat view model for the whole session.
        chatPaneModel: pane.chatViewModel
    }

    Connections {
        target: DefaultNotificationCenter
        function onPosted(name) {
            if (name === "MainWindowDidPresent")
                home.mainWindowPresented()
        }
    }

    Loader {
        anchors.fill: parent
        active: pane.itemType === "fileTransfer"
        sourceComponent: FileTransferPanel {}
    }

    Loader {
        anchors.fill: parent
        active: pane.itemType === "displaySelector"
        sourceComponent: ScreenSelectionView {}
    }
}
