import QtQuick
import Orvanta.Foundation

// The settings pane: the missing permissions, the group key, description and tags, "Hide UI" and the update
// check. Loads each time it is shown; every rule is the view model's.
Rectangle {
    id: root

    color: OVTheme.colors.window

    property var viewModel
    readonly property color warningColor: Qt.rgba(0.85, 0.4, 0.4, 1.0)
    property bool permissionsInfoPopoverPresented: false
    readonly property var missing: root.viewModel && root.viewModel.missingPermissions ? root.viewModel.missingPermissions : []

    Component.onCompleted: if (root.viewModel && root.viewModel.load) root.viewModel.load()

    // Return in a field gives up the keyboard focus: the pane takes it.
    focus: true

    Timer {
        id: releaseFocus
        interval: 0
        onTriggered: root.forceActiveFocus()
    }

    Column {
        x: 20
        y: 20
        width: root.width - 40
        spacing: 6

        // The missing-permissions box.
        Rectangle {
            objectName: "permissionsBox"
            visible: root.missing.length > 0
            width: Math.min(parent.width, 480)
            height: visible ? permissionsColumn.implicitHeight + 16 : 0
            radius: 6
            color: "transparent"
            border.width: 1
            border.color: root.warningColor
            Column {
                id: permissionsColumn
                x: 8
                y: 8
                spacing: 6
                Row {
                    spacing: 6
                    Text {
                        objectName: "permissionsHeader"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.viewModel ? root.viewModel.permissionsHeader : ""
                        font.pixelSize: 14
                        color: root.warningColor
                    }
                    Rectangle {
                        id: infoButton
                        objectName: "permissionsInfoButton"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        radius: 8
                        color: root.warningColor
                        Text {
                            anchors.centerIn: parent
                            text: "i"
                            font.pixelSize: 12
                            font.bold: true
                            color: OVTheme.colors.window
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.permissionsInfoPopoverPresented = !root.permissionsInfoPopoverPresented
                        }
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTrId("App needs access to Screen recording and Accessibility located at: (System Settings -> Privacy & Security). You can grant them manually there or use buttons below and it will take you to the section in your settings where you can allow it.")
                    }
                }
                StandardButton {
                    objectName: "screenRecordingButton"
                    visible: root.missing.indexOf("screenRecording") >= 0
                    style: ControlRules.Secondary
                    offeredWidth: 260
                    label: qsTrId("Allow Screen Recording Permission")
                    onClicked: root.viewModel.openScreenRecordingSettings()
                }
                StandardButton {
                    objectName: "remoteControlButton"
                    visible: root.missing.indexOf("accessibility") >= 0
                    style: ControlRules.Secondary
                    offeredWidth: 260
                    label: qsTrId("Allow Remote Control Permission")
                    onClicked: root.viewModel.openRemoteControlSettings()
                }
            }
        }

        Text {
            topPadding: 2
            text: qsTrId("Device Group Key")
            font.pixelSize: 13
            color: OVTheme.colors.onWindow
        }

        GroupKeyEntryView {
            objectName: "groupKeyEntry"
            viewModel: root.viewModel
            warningColor: root.warningColor
        }

        Item { width: 1; height: 14 }

        // Description and tags: the labels end at the same place.
        Column {
            id: deviceFields
            readonly property real labelWidth: Math.max(descriptionLabel.implicitWidth, tagsLabel.implicitWidth)
            spacing: 6
            Row {
                spacing: 6
                Text {
                    id: descriptionLabel
                    width: deviceFields.labelWidth
                    horizontalAlignment: Text.AlignRight
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTrId("Description")
                    font.pixelSize: 13
                    color: OVTheme.colors.onWindow
                }
                PaneTextField {
                    id: labelField
                    objectName: "labelField"
                    width: Math.min(440, root.width - 46 - deviceFields.labelWidth)
                    text: root.viewModel ? root.viewModel.label : ""
                    placeholder: qsTrId("label")
                    onEdited: text => root.viewModel.labelEdited(text)
                    onAccepted: {
                        root.viewModel.labelReturnPressed()
                        root.forceActiveFocus()
                    }
                }
            }
            Row {
                spacing: 6
                Text {
                    id: tagsLabel
                    width: deviceFields.labelWidth
                    horizontalAlignment: Text.AlignRight
                    topPadding: 3
                    text: qsTrId("Tags")
                    font.pixelSize: 13
                    color: OVTheme.colors.onWindow
                }
                Column {
                    PaneTextField {
                        id: tagsField
                        objectName: "tagsField"
                        width: Math.min(440, root.width - 46 - deviceFields.labelWidth)
                        text: root.viewModel ? root.viewModel.tags : ""
                        placeholder: qsTrId("tag1, tag2")
                        onEdited: text => root.viewModel.tagsEdited(text)
                        onAccepted: {
                            root.viewModel.tagsReturnPressed()
                            // Right after this key press.
                            releaseFocus.start()
                        }
                    }
                    Text {
                        leftPadding: 4
                        bottomPadding: 6
                        text: qsTrId("For multiple tags use commas")
                        font.pixelSize: 10
                        color: OVTheme.colors.onWindow
                    }
                }
            }
        }

        Text {
            topPadding: 2
            text: qsTrId("Settings")
            font.pixelSize: 13
            color: OVTheme.colors.onWindow
        }

        Column {
            x: 10
            spacing: 4
            CheckboxToggle {
                objectName: "hideUIToggle"
                text: qsTrId("Hide UI")
                checked: root.viewModel ? root.viewModel.hideUI : false
                enabled: root.viewModel ? !root.viewModel.isHideUIDisabled : true
                opacity: enabled ? 1 : 0.5
                onToggled: root.viewModel.hideUIToggled(checked)
            }
            Text {
                objectName: "hideUINote"
                visible: root.viewModel ? root.viewModel.isHideUIDisabled : false
                leftPadding: 10
                text: qsTrId("Disabled when session policy requires user consent")
                font.pixelSize: 10
                color: OVTheme.colors.gray
            }
            CheckboxToggle {
                objectName: "updatesToggle"
                text: qsTrId("Check for updates")
                checked: root.viewModel ? root.viewModel.autoCheckForUpdates : false
                onToggled: root.viewModel.autoCheckForUpdatesToggled(checked)
            }
        }
    }

    // The permissions help, under the info button.
    Rectangle {
        objectName: "permissionsInfoPopover"
        visible: root.permissionsInfoPopoverPresented && root.missing.length > 0
        z: 10
        x: 20
        y: 56
        width: 300
        height: infoText.implicitHeight + 20
        radius: 6
        color: OVTheme.colors.tooltip
        border.color: OVTheme.colors.tooltipBorder
        Text {
            id: infoText
            x: 10
            y: 10
            width: 280
            wrapMode: Text.WordWrap
            maximumLineCount: 10
            font.pixelSize: 12
            color: OVTheme.colors.onTooltip
            text: qsTrId("App needs access to Screen recording and Accessibility located at: (System Settings -> Privacy & Security). You can grant them manually there or use buttons below and it will take you to the section in your settings where you can allow it.")
        }
    }
}
