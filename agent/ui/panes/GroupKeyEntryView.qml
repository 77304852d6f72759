import QtQuick
import Orvanta.Foundation

// The group-key block: the key field with the bullets of a stored key over it, "Validate" and the status of
// the pane's group-key state. Every rule is the view model's.
Column {
    id: root

    property var viewModel
    property color warningColor: Qt.rgba(0.85, 0.4, 0.4, 1.0)
    readonly property string keyState: root.viewModel ? root.viewModel.groupKeyState : "initial"

    spacing: 0

    Item {
        width: keyField.width
        height: keyField.height

        PaneTextField {
            id: keyField
            objectName: "groupKeyField"
            width: 440
            text: root.viewModel ? root.viewModel.deviceGroupKey : ""
            placeholder: root.viewModel && root.viewModel.showsPlaceholder ? qsTrId("group key") : ""
            onEdited: text => root.viewModel.groupKeyTextEdited(text)
            onAccepted: root.viewModel.groupKeyReturnPressed()
            onFieldFocusedChanged: root.viewModel.groupKeyFocusChanged(keyField.fieldFocused)
        }

        // The stored key is never shown: one bullet per character. Clicks fall through to the field.
        Text {
            objectName: "bullets"
            x: 6
            anchors.verticalCenter: keyField.verticalCenter
            visible: root.viewModel ? root.viewModel.showMaskedGroupKey && root.viewModel.deviceGroupKey === "" : false
            text: root.viewModel ? root.viewModel.bullets : ""
            font.pixelSize: 13
            color: OVTheme.colors.onWindow
        }
    }

    Item { width: 1; height: 12 }

    Row {
        spacing: 6

        StandardButton {
            id: validateButton
            objectName: "validateButton"
            anchors.verticalCenter: parent.verticalCenter
            label: qsTrId("Validate")
            style: ControlRules.Secondary
            enabled: root.viewModel ? root.viewModel.validateEnabled : false
            onClicked: root.viewModel.validatePressed()
        }

        Row {
            objectName: "status"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            SpinnerView {
                objectName: "spinner"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.keyState === "validatingGroupKey"
                size: 14
                lineWidth: 2
                fillColor: Qt.rgba(0.9, 0.9, 0.9, 0.6)
                foregroundColor: "white"
            }

            Text {
                objectName: "statusText"
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 13
                font.weight: root.keyState === "invalidGroupKey" ? Font.Medium : Font.ExtraLight
                color: OVTheme.colors.onWindow
                text: {
                    switch (root.keyState) {
                    case "validatingGroupKey":
                        return qsTrId("Validating for group key...")
                    case "invalidGroupKey":
                        return qsTrId("Invalid key!")
                    case "validatedGroupKey":
                        return qsTrId("The key is valid: %1, org: %2").arg(root.viewModel.orgName).arg(root.viewModel.orgId)
                    default:
                        return qsTrId("Waiting for group key...")
                    }
                }
            }

            // The help button of the invalid state and its popover.
            Item {
                id: helpButton
                objectName: "helpButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.keyState === "invalidGroupKey"
                width: 18
                height: 18
                Rectangle {
                    anchors.fill: parent
                    radius: 9
                    color: "transparent"
                    border.width: 2
                    border.color: root.warningColor
                }
                Text {
                    anchors.centerIn: parent
                    text: "!"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: root.warningColor
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.viewModel.helpPressed()
                }
                Accessible.role: Accessible.Button
                Accessible.name: qsTrId("Please make sure that the device organization key is correct. Ask the admin to verify it.")
            }

            Text {
                objectName: "validMark"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.keyState === "validatedGroupKey"
                text: "\u2714"
                font.pixelSize: 14
                color: "green"
            }
        }
    }

    // Under the help button, arrow on its top edge.
    Item {
        width: 1
        height: 0
        z: 10
        PopoverShape {
            id: popover
            objectName: "helpPopover"
            visible: root.viewModel ? root.keyState === "invalidGroupKey" && root.viewModel.invalidKeyPopoverPresented : false
            x: helpButton.mapToItem(root, 0, 0).x + helpButton.width / 2 - 20
            y: -2
            width: 300
            height: popoverText.implicitHeight + 20 + arrowSize
            radius: 6
            arrowOnTop: true
            arrowSize: 8
            // The tip under the middle of the help button.
            arrowX: 20
            color: OVTheme.colors.tooltip
            borderColor: OVTheme.colors.tooltipBorder
            Text {
                id: popoverText
                x: 10
                y: 10 + popover.arrowSize
                width: 280
                wrapMode: Text.WordWrap
                maximumLineCount: 10
                font.pixelSize: 12
                color: OVTheme.colors.onTooltip
                text: qsTrId("Please make sure that the device organization key is correct. Ask the admin to verify it.")
            }
        }
    }
}
