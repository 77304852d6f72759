pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvanta.Foundation
import Orvanta.Session
import Orvanta.Shell

// The main window's content: the application menu over the client's root view. The menu holds the shape's
// commands in their order; each command with a shortcut also answers its key anywhere in the window.
Item {
    id: root

    required property ShellCommandsModel commands
    required property SessionViewModels viewModels
    readonly property alias menu: applicationMenu
    readonly property alias rootView: rootView

    MenuBar {
        id: menuBar

        anchors.left: parent.left
        anchors.right: parent.right

        Menu {
            id: applicationMenu

            objectName: "applicationMenu"
            // Not the application's name: the window's title and the screens' header already show it.
            title: qsTrId("ApplicationMenu")

            Repeater {
                model: root.commands ? root.commands.commands : []

                MenuItem {
                    id: commandItem

                    required property var modelData

                    objectName: "command_" + commandItem.modelData.id
                    text: commandItem.modelData.label
                    onTriggered: root.commands.trigger(commandItem.modelData.id)
                }
            }
        }
    }

    Repeater {
        model: root.commands ? root.commands.commands : []

        Item {
            id: shortcutHolder

            required property var modelData

            Shortcut {
                enabled: shortcutHolder.modelData.shortcut !== ""
                sequence: shortcutHolder.modelData.shortcut
                context: Qt.WindowShortcut
                onActivated: root.commands.trigger(shortcutHolder.modelData.id)
            }
        }
    }

    ClientView {
        id: rootView

        viewModels: root.viewModels

        anchors.top: menuBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
