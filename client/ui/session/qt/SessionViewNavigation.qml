pragma ComponentBehavior: Bound
import QtQuick
import Orvanta.Foundation
import Orvanta.Session

// The session window below the status bar: a narrow column of entries (home, files, screen choice, and Exit
// at the bottom) beside the selected entry's pane. "SwitchToChatTab" and "SwitchToFileTransferTab" bring the
// window forward and select the home or the file-transfer entry 50 ms later. Command with =, - and 0 zoom the
// session window's texts.
Item {
    id: root

    required property SessionViewModels viewModels
    // The navigation's entries and selection (the status bar module's SessionNavigationViewModel: its
    // navigationItems, selectedItem and select()); null: home and files, chosen here.
    property var navigationModel: null

    readonly property real padding: 8
    readonly property real bottomPadding: 8
    readonly property real navItemsWidth: 50
    readonly property real cornerRadius: 5

    readonly property ClientScreenModel client: viewModels.clientScreenModel(root)
    property string localSelection: "home"
    readonly property var items: navigationModel ? navigationModel.navigationItems
                                                 : [{ id: "home", itemType: "home", image: "", badgeText: "" },
                                                    { id: "fileTransfer", itemType: "fileTransfer", image: "",
                                                      badgeText: "" }]
    readonly property string selectedItem: navigationModel ? navigationModel.selectedItem : localSelection
    property string pendingTarget: ""

    function select(itemType) {
        if (root.navigationModel)
            root.navigationModel.select(itemType)
        else
            root.localSelection = itemType
    }

    function endSession() {
        root.client.endSession()
    }

    function paneOf(itemType) {
        switch (itemType) {
        case "fileTransfer": return "FileTransferPanel"
        case "displaySelector": return "ScreenSelectionView"
        default: return "HomeView"
        }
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
                        imageName: modelData.image === "" ? "" : modelData.image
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

        // Seam: the home pane (status bar's HomeView), the transfer panel and the screen choice.
        SlotPlaceholder {
            objectName: "pane"
            width: parent.width - root.navItemsWidth - root.padding
            height: parent.height - root.padding
            slotName: root.paneOf(root.selectedItem)
        }
    }

    component NavigationEntry: Item {
        id: entry

        property string imageName: ""
        property var texts: ({ title: "", hint: "" })
        property bool selected: false
        property string badgeText: ""

        signal activated()

        height: 56
        activeFocusOnTab: entryFocus.focusStop
        Keys.onSpacePressed: (event) => entryFocus.spacePressed(event)
        Accessible.role: Accessible.Button
        Accessible.name: entry.texts.title
        Accessible.description: entry.texts.hint
        Accessible.selected: entry.selected
        Accessible.onPressAction: entry.activated()

        Rectangle {
            anchors.fill: parent
            anchors.margins: 4
            radius: 5
            color: entry.selected ? OVTheme.colors.navigationSelected : "transparent"
        }

        Column {
            anchors.centerIn: parent
            spacing: 2

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: entry.imageName !== ""
                width: 20
                height: 20
                source: entry.imageName === "" ? ""
                        : ControlRules.glyphSource(entry.imageName, entry.selected ? OVTheme.colors.onNavigationSelected
                                                                                   : OVTheme.colors.onNavigation)
                sourceSize.width: 40
                sourceSize.height: 40
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: entry.texts.title
                font.pixelSize: 10
                color: entry.selected ? OVTheme.colors.onNavigationSelected : OVTheme.colors.onNavigation
            }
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
