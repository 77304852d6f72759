pragma ComponentBehavior: Bound
import QtQuick
import Orvanta.Foundation

// The configure window's content: the sidebar (Settings, Security, Logs and the version label), the chosen
// pane, the newest toast along the bottom edge and, in development mode, the status view in the toolbar.
Rectangle {
    id: root

    property var viewModel
    // "", "settings", "security" or "logs".
    property string selectedItem: ""
    readonly property var items: [
        { name: "Settings", icon: "gearshape", viewType: "settings" },
        { name: "Security", icon: "lock", viewType: "security" },
        { name: "Logs", icon: "doc.text", viewType: "logs" }
    ]
    readonly property var toasts: viewModel ? viewModel.toasts : []

    width: 670
    height: 380
    color: OVTheme.colors.window

    Column {
        anchors.fill: parent

        Rectangle {
            id: toolbar
            objectName: "toolbar"
            width: parent.width
            height: statusView.visible ? statusView.implicitHeight + 8 : 0
            color: OVTheme.colors.grayShade2
            StatusBarView {
                id: statusView
                objectName: "statusView"
                anchors.centerIn: parent
                visible: root.viewModel ? root.viewModel.developmentMode : false
                viewModel: root.viewModel
                onStatusClicked: root.viewModel.showConnectionStatus()
                onRetryClicked: root.viewModel.revalidateStoredGroupKey()
            }
        }

        Row {
            width: parent.width
            height: parent.height - toolbar.height

            Item {
                id: sidebar
                objectName: "sidebar"
                width: 150
                height: parent.height
                clip: true

                Column {
                    width: parent.width
                    Repeater {
                        model: root.items
                        delegate: Rectangle {
                            id: entry
                            required property var modelData
                            objectName: "sidebarItem_" + entry.modelData.viewType
                            width: sidebar.width
                            height: 28
                            color: root.selectedItem === entry.modelData.viewType ? OVTheme.colors.grayTint2 : "transparent"
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                x: 12
                                text: entry.modelData.name
                                font.pixelSize: 13
                                color: OVTheme.colors.onWindow
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: root.selectedItem = entry.modelData.viewType
                            }
                        }
                    }
                }

                Text {
                    objectName: "versionLabel"
                    x: 22
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 8
                    text: root.viewModel ? root.viewModel.versionLabel : ""
                    font.pixelSize: 11
                    color: OVTheme.colors.gray
                    MouseArea {
                        anchors.fill: parent
                        onClicked: mouse => root.viewModel.versionLabelClicked(
                                       (mouse.modifiers & Qt.ShiftModifier) !== 0,
                                       (mouse.modifiers & Qt.MetaModifier) !== 0,
                                       (mouse.modifiers & Qt.ControlModifier) !== 0)
                    }
                }

                // Each time the sidebar is shown it starts on Settings.
                Component.onCompleted: root.selectedItem = "settings"
            }

            Rectangle {
                width: 1
                height: parent.height
                color: OVTheme.colors.grayTint1
            }

            Item {
                objectName: "detail"
                width: parent.width - sidebar.width - 1
                height: parent.height
                Text {
                    objectName: "detailText"
                    anchors.centerIn: parent
                    // The panes come later; until then each shows its name.
                    text: root.selectedItem === "" ? "Select an item" : root.paneName(root.selectedItem)
                    font.pixelSize: 14
                    color: OVTheme.colors.onWindow
                }
            }
        }
    }

    function paneName(viewType) {
        for (const item of items) {
            if (item.viewType === viewType)
                return item.name
        }
        return "Select an item"
    }

    // The newest toast only; the strip goes when the toast loop drops the toast.
    Rectangle {
        objectName: "toastStrip"
        visible: root.toasts.length > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: toastText.implicitHeight + 12
        color: Qt.rgba(0.5, 0.5, 0.5, 0.2)
        Text {
            id: toastText
            objectName: "toastText"
            anchors.centerIn: parent
            text: root.toasts.length > 0 ? root.toasts[root.toasts.length - 1] : ""
            font.pixelSize: 14
            font.weight: Font.Light
            color: "white"
        }
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
    }
}
