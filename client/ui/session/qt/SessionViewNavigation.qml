pragma ComponentBehavior: Bound
import QtQuick
import Orvanta.Foundation
import Orvanta.Chat
import Orvanta.Session
import Orvanta.StatusBar

// The session window below the status bar: a narrow column of entries (home, files, screen choice, and Exit
// at the bottom) beside the selected entry's pane. "SwitchToChatTab" and "SwitchToFileTransferTab" bring the
// window forward and select the home or the file-transfer entry 50 ms later. Command with =, - and 0 zoom the
// session window's texts.
Item {
    id: root

    required property SessionViewModels viewModels
    required property SessionViewModel sessionViewModel
    property ChatPaneModel chatViewModel: null

    readonly property real padding: 8
    readonly property real bottomPadding: 8
    readonly property real navItemsWidth: 50
    readonly property real cornerRadius: 5

    readonly property ClientScreenModel client: viewModels.clientScreenModel(root)
    // The entries, the selection and the badges.
    readonly property SessionNavigationViewModel navigationModel: viewModels.sessionNavigationViewModel(root)
    readonly property var items: navigationModel.navigationItems
    readonly property string selectedItem: navigationModel.selectedItem
    property string pendingTarget: ""

    function select(itemType) {
        root.navigationModel.select(itemType)
    }

    function endSession() {
        root.client.endSession()
    }

    Connections {
        target: DefaultNotificationCenter
        function onPosted(name) {
            const target = SessionRules.navigationTarget(name)
            if (target === "")
                return
            const window = root.Window.window
            if (window) {
                window.raise()
                window.requestActivate()
            }
            root.pendingTarget = target
            switchTimer.restart()
        }
    }

    Timer {
        id: switchTimer
        interval: 50
        onTriggered: root.select(root.pendingTarget)
    }

    Shortcut {
        sequence: "Ctrl+="
        onActivated: FontScaleManager.zoomIn()
    }

    Shortcut {
        sequence: "Ctrl+-"
        onActivated: FontScaleManager.zoomOut()
    }

    Shortcut {
        sequence: "Ctrl+0"
        onActivated: FontScaleManager.resetZoom()
    }

    Row {
        anchors.fill: parent
        spacing: 0

        Item {
            id: column

            objectName: "navigation"
            width: root.navItemsWidth
            height: parent.height - root.bottomPadding
            Accessible.role: Accessible.Grouping
            Accessible.name: qsTrId("MainNavigation")

            Column {
                width: parent.width

                Repeater {
                    model: root.items

                    NavigationEntry {
                        required property var modelData

                        objectName: "navigation_" + modelData.itemType
                        width: root.navItemsWidth
                        imageName: modelData.image
                        texts: SessionRules.navigationTexts(modelData.itemType)
                        selected: root.selectedItem === modelData.itemType
                        badgeText: modelData.badgeText
                        onActivated: root.select(modelData.itemType)
                    }
                }
            }

            NavigationEntry {
                objectName: "ExitButton"
                anchors.bottom: parent.bottom
                width: root.navItemsWidth
                imageName: "exit-icon"
                texts: ({ title: qsTrId("Exit"), hint: qsTrId("CloseApplicationHint") })
                onActivated: root.endSession()
            }
        }

        SessionPane {
            objectName: "pane"
            width: parent.width - root.navItemsWidth - root.padding
            height: parent.height - root.padding
            // The pane's content stays inside it (the home pane's log, below the split, included).
            clip: true
            itemType: root.selectedItem
            sessionViewModel: root.sessionViewModel
            chatViewModel: root.chatViewModel

            // The pane's two bottom corners are rounded: outside them the session window's background shows.
            RoundedCornerShape {
                objectName: "paneCorners"
                anchors.fill: parent
                z: 100
                radius: root.cornerRadius
                corners: 12
                inverted: true
                color: OVTheme.colors.windowBackgroud
            }
        }
    }

    component NavigationEntry: Item {
        id: entry

        property string imageName: ""
        property var texts: ({ title: "", hint: "" })
        property bool selected: false
        property string badgeText: ""

        signal activated()

        height: itemView.implicitHeight
        activeFocusOnTab: entryFocus.focusStop
        Keys.onSpacePressed: (event) => entryFocus.spacePressed(event)
        Accessible.role: Accessible.Button
        Accessible.name: entry.texts.title
        Accessible.description: entry.texts.hint
        Accessible.selected: entry.selected
        Accessible.onPressAction: entry.activated()

        SessionViewNavigationItemView {
            id: itemView
            width: entry.width
            image: entry.imageName
            title: entry.texts.title
            selected: entry.selected
            badgeText: entry.badgeText === "" ? undefined : entry.badgeText
            badgeOffset: 8
            imageSize: 20
            verticalPadding: 10
            horizontalPadding: 0
        }

        MouseArea {
            anchors.fill: parent
            onClicked: entry.activated()
        }

        FocusOptions {
            id: entryFocus
            spaceAction: function() { entry.activated() }
        }
    }
}
