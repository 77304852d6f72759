import QtQuick
import QtQuick.Controls
import Orvanta.Foundation
import Orvanta.StatusBar

// The status bar's permission warning: screen recording missing (its button opens the help, whose own button
// and the space bar start the check for other copies of the client), or accessibility missing while the
// technician controls the computer (its button asks for the settings); nothing otherwise.
Row {
    id: view

    required property StatusBarViewModels models
    property bool screenPermissionHintPopoverPresented: false
    readonly property string warning: view.models.permissionWarning
    readonly property var texts: view.models.permissionTexts
    readonly property var help: view.models.screenPermissionHelp

    spacing: 4

    Connections {
        target: view.models
        function onApplicationBecameActive() {
            view.models.refreshAccessibilityStatus()
        }
    }

    Item { width: 5; height: 1; visible: view.warning !== "none" }

    TooltipView {
        visible: view.warning !== "none"
        anchors.verticalCenter: parent.verticalCenter
        tip: view.texts.text

        Image {
            width: 18
            height: 18
            sourceSize.width: 36
            sourceSize.height: 36
            source: ControlRules.glyphSource("exclamationmark.triangle.fill", OVTheme.colors.onWindowDanger)
            Accessible.ignored: true
        }
    }

    Item { width: 5; height: 1; visible: view.warning !== "none" }

    TooltipView {
        visible: view.warning !== "none"
        anchors.verticalCenter: parent.verticalCenter
        tip: view.texts.text

        Text {
            objectName: "permissionText"
            text: view.texts.text
            color: OVTheme.colors.onWindowDanger
            font.pixelSize: 14
        }
    }

    Item { width: 5; height: 1; visible: view.warning !== "none" }

    StatusButton {
        id: warningButton

        objectName: "permissionButton"
        visible: view.warning !== "none"
        anchors.verticalCenter: parent.verticalCenter
        text: view.texts.button
        hint: view.texts.hint
        // The button's help, shown while the pointer rests on it.
        tooltip: view.texts.help
        Accessible.name: view.texts.label
        backgroundColor: OVTheme.colors.onWindowDanger
        textColor: OVTheme.colors.onStatusButtonEnable
        fontWeight: Font.Light
        leftPadding: 6
        rightPadding: 6
        topPadding: 4
        bottomPadding: 4
        onClicked: {
            if (view.warning === "screenRecording")
                view.screenPermissionHintPopoverPresented = true
            else
                view.models.openAccessibilitySettings()
        }
        // The space bar goes straight to the action the help would lead to.
        spaceAction: function() {
            if (view.warning === "screenRecording")
                view.models.detectOtherAppCopies()
            else
                view.models.openAccessibilitySettings()
        }

        Popup {
            id: help

            objectName: "screenPermissionHelp"
            y: warningButton.height
            padding: 20
            // Room for the arrow that points up at the button.
            topPadding: 28
            visible: view.screenPermissionHintPopoverPresented
            onClosed: view.screenPermissionHintPopoverPresented = false
            background: PopoverShape {
                objectName: "screenPermissionHelpShape"
                color: OVTheme.colors.window
                borderColor: OVTheme.colors.windowBorder
                arrowOnTop: true
                arrowSize: 8
                arrowX: warningButton.width / 2
            }

            Column {
                spacing: 4

                Text {
                    text: view.help.stepOne
                    color: OVTheme.colors.onWindow
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
                Item { width: 1; height: 16 }
                Row {
                    spacing: 6

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: view.help.stepTwo
                        color: OVTheme.colors.onWindow
                        font.pixelSize: 13
                        font.weight: Font.Medium
                    }
                    StatusButton {
                        objectName: "openSettingsButton"
                        text: view.help.settingsButton
                        backgroundColor: OVTheme.colors.buttonPrimary
                        textColor: OVTheme.colors.onButtonPrimary
                        radius: OVTheme.isHighContrast ? 0 : 6
                        leftPadding: 4
                        rightPadding: 4
                        topPadding: 4
                        bottomPadding: 4
                        onClicked: view.models.detectOtherAppCopies()

                        Rectangle {
                            anchors.fill: parent
                            visible: OVTheme.isHighContrast
                            color: "transparent"
                            border.width: 1
                            border.color: OVTheme.colors.buttonPrimaryBorder
                        }
                    }
                }
                Item { width: 1; height: 3 }
                Text {
                    leftPadding: 10
                    text: view.help.note
                    color: OVTheme.colors.onWindow
                    font.pixelSize: 13
                    font.weight: Font.Light
                }
            }
        }
    }
}
