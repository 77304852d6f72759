import QtQuick
import Orvanta.Foundation

// The logs pane: the file-log and upload switches, the log file in the file manager and the device's UUID.
Rectangle {
    id: root

    color: OVTheme.colors.window

    property var viewModel

    Component.onCompleted: if (root.viewModel && root.viewModel.load) root.viewModel.load()

    Column {
        x: 20
        y: 20
        width: root.width - 40
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(enableToggle.implicitHeight, showButton.visible ? showButton.height : 0)
            CheckboxToggle {
                id: enableToggle
                objectName: "enableLogToggle"
                text: qsTrId("Enable file log")
                checked: root.viewModel ? root.viewModel.enableLog : false
                onToggled: root.viewModel.enableLogToggled(checked)
            }
            StandardButton {
                id: showButton
                objectName: "showLogsButton"
                anchors.right: parent.right
                visible: root.viewModel ? root.viewModel.hasLogFile : false
                enabled: root.viewModel ? root.viewModel.showLogsEnabled : false
                style: ControlRules.Secondary
                offeredWidth: 180
                label: qsTrId("Show logs in Finder")
                onClicked: root.viewModel.showLogs()
            }
        }

        CheckboxToggle {
            objectName: "uploadLogToggle"
            text: qsTrId("Upload logs")
            checked: root.viewModel ? root.viewModel.uploadLog : false
            onToggled: root.viewModel.uploadLogToggled(checked)
        }

        Row {
            objectName: "uuidLine"
            Text {
                text: qsTrId("UUID: ")
                font.pixelSize: 13
                font.bold: true
                color: OVTheme.colors.onWindow
            }
            Text {
                objectName: "uuidText"
                // The device gets its identifier at its first connection to the service.
                text: root.viewModel && root.viewModel.uuid !== "" ? root.viewModel.uuid : qsTrId("UUIDNotAssigned")
                font.pixelSize: 13
                color: OVTheme.colors.onWindow
            }
        }
    }
}
