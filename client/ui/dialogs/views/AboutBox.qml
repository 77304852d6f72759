import QtQuick
import QtQuick.Window
import Orvanta.Foundation
import Orvanta.Dialogs

// The About box: the product lines and, unless this copy runs inside the agent, the automatic update check
// box (loaded when the box shows, written at each change) and the button that checks at once (also Return).
// A Close button (also Escape) closes the box's window: a desktop without a window manager has no title bar
// to close it with.
Rectangle {
    id: root

    // An AboutViewModel; made here when the creator gives none.
    property var viewModel: null
    property bool autoCheckForUpdates: false
    readonly property bool showsUpdates: viewModel ? !viewModel.usedInTarsel : false

    color: OVTheme.colors.window
    implicitWidth: 400
    implicitHeight: 300

    Component.onCompleted: {
        if (!root.viewModel)
            root.viewModel = DialogViewModels.about(root)
        root.autoCheckForUpdates = root.viewModel.automaticChecks()
        autoCheckBox.checked = root.autoCheckForUpdates
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        x: 16
        width: parent.width - 32
        spacing: 20

        AppInfoView {
            productName: root.viewModel ? root.viewModel.productName : ""
            versionText: root.viewModel ? root.viewModel.versionText : ""
            versionAccessibilityLabel: root.viewModel ? root.viewModel.versionAccessibilityLabel : ""
        }

        Column {
            objectName: "updateControls"
            visible: root.showsUpdates
            spacing: 10

            CheckboxToggle {
                id: autoCheckBox
                objectName: "autoCheckForUpdates"
                text: qsTrId("AboutCheckForUpdates")
                textColor: OVTheme.colors.onWindow
                onToggled: {
                    root.autoCheckForUpdates = checked
                    root.viewModel.setAutomaticChecks(checked)
                }
            }

            Item {
                id: checkButton
                objectName: "checkForUpdates"
                width: 150
                height: 30
                activeFocusOnTab: true
                Keys.onSpacePressed: root.viewModel.checkForUpdates()
                Accessible.role: Accessible.Button
                Accessible.name: qsTrId("CheckForUpdates")
                Accessible.description: qsTrId("CheckForUpdatesButtonHint")
                Accessible.onPressAction: root.viewModel.checkForUpdates()

                Rectangle {
                    objectName: "checkForUpdatesFace"
                    anchors.fill: parent
                    radius: OVTheme.isHighContrast ? 0 : 10
                    color: OVTheme.colors.buttonPrimary
                    border.width: OVTheme.isHighContrast ? 1 : 0
                    border.color: OVTheme.colors.buttonPrimaryBorder
                }
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -3
                    visible: checkButton.activeFocus
                    color: "transparent"
                    border.width: 2
                    border.color: OVTheme.colors.onWindowHyperlink
                    radius: 12
                }
                Text {
                    anchors.centerIn: parent
                    text: qsTrId("CheckForUpdates")
                    color: OVTheme.colors.onButtonPrimary
                }
                TapHandler {
                    onTapped: root.viewModel.checkForUpdates()
                }
                HoverHandler {
                    onHoveredChanged: hovered ? CursorStack.push() : CursorStack.pop()
                }
                Shortcut {
                    sequence: "Return"
                    enabled: root.showsUpdates
                    onActivated: root.viewModel.checkForUpdates()
                }
            }
        }
    }

    StandardButton {
        id: closeButton

        objectName: "aboutClose"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        style: ControlRules.Secondary
        label: qsTrId("AboutBoxClose")
        keyboardShortcut: "Escape"
        offeredWidth: 90
        onClicked: {
            if (root.Window.window)
                root.Window.window.close()
        }
    }
}
