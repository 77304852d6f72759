pragma ComponentBehavior: Bound
import QtQuick
import Orvanta.Foundation

// The security pane: how a session request authenticates, the password, "Save", and a line when no keyring
// keeps the device key. Loads when shown; the typed password is dropped when the pane goes.
Rectangle {
    id: root

    color: OVTheme.colors.window

    property var viewModel
    readonly property string method: root.viewModel ? root.viewModel.selectedAuthMethod : "None"
    readonly property var methods: root.viewModel && root.viewModel.authMethods ? root.viewModel.authMethods : ["None", "Password"]

    Component.onCompleted: if (root.viewModel && root.viewModel.load) root.viewModel.load()
    Component.onDestruction: if (root.viewModel && root.viewModel.close) root.viewModel.close()

    focus: true

    Column {
        x: 20
        y: 20
        spacing: 12

        // The menu-style picker.
        Row {
            spacing: 8
            z: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTrId("Client Authentication Method")
                font.pixelSize: 13
                color: OVTheme.colors.onWindow
            }
            Rectangle {
                id: picker
                objectName: "methodPicker"
                property bool open: false
                width: 120
                height: 22
                radius: 5
                color: OVTheme.colors.window
                border.width: 1
                border.color: OVTheme.colors.grayTint1
                Text {
                    objectName: "methodText"
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTrId(root.method)
                    font.pixelSize: 13
                    color: OVTheme.colors.onWindow
                }
                Text {
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u25BE"
                    font.pixelSize: 11
                    color: OVTheme.colors.onWindow
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: picker.open = !picker.open
                }
                Column {
                    objectName: "methodMenu"
                    visible: picker.open
                    y: picker.height + 2
                    width: picker.width
                    Repeater {
                        model: root.methods
                        delegate: Rectangle {
                            id: choice
                            required property string modelData
                            objectName: "method_" + choice.modelData
                            width: picker.width
                            height: 22
                            color: choice.modelData === root.method ? OVTheme.colors.grayTint2 : OVTheme.colors.window
                            border.width: 1
                            border.color: OVTheme.colors.grayTint1
                            Text {
                                x: 8
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTrId(choice.modelData)
                                font.pixelSize: 13
                                color: OVTheme.colors.onWindow
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: {
                                    root.viewModel.selectedAuthMethod = choice.modelData
                                    picker.open = false
                                }
                            }
                        }
                    }
                }
            }
        }

        Column {
            spacing: 4
            Row {
                spacing: 6
                Text {
                    topPadding: 2
                    text: qsTrId("Password:")
                    font.pixelSize: 13
                    color: OVTheme.colors.onWindow
                }
                PaneTextField {
                    id: passwordField
                    objectName: "passwordField"
                    width: 300
                    masked: true
                    enabled: root.viewModel ? root.viewModel.passwordFieldEnabled : false
                    text: root.viewModel ? root.viewModel.password : ""
                    placeholder: qsTrId("Password")
                    onEdited: text => root.viewModel.password = text
                    // Return does nothing here.
                }
            }
            Text {
                objectName: "passwordMissing"
                visible: root.viewModel ? root.viewModel.isPasswordMissing : false
                leftPadding: 70
                text: qsTrId("Password field cannot be empty when Password authentication is selected")
                font.pixelSize: 11
                color: OVTheme.colors.red
            }
        }

        // Without a keyring the agent cannot keep its device key: said here, not only in the log.
        Text {
            objectName: "keyringMissing"
            visible: root.viewModel ? root.viewModel.keyringMissing === true : false
            width: 470
            wrapMode: Text.WordWrap
            text: qsTrId("KeyringMissing")
            font.pixelSize: 11
            color: OVTheme.colors.red
        }

        StandardButton {
            objectName: "saveButton"
            label: qsTrId("Save")
            style: ControlRules.Primary
            enabled: root.viewModel ? root.viewModel.saveEnabled : false
            onClicked: {
                // Ends editing first, so a pending text is committed.
                root.forceActiveFocus()
                root.viewModel.save()
            }
        }
    }
}
