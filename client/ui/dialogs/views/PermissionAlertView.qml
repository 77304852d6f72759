import QtQuick
import Orvanta.Foundation
import Orvanta.Dialogs

// A technician's request for remote control, the laser pointer (with the whiteboard when the session allows
// it) or the privacy curtain: the upper area in `brand` says who asks for what; the lower one holds the box
// that allows such requests from now on (remote control and laser pointer only), Deny (Escape) and Allow
// (Return). Without the accessibility permission a remote-control alert offers the settings instead of Allow.
Rectangle {
    id: root

    // DialogRules.AlertType
    property int alertType: DialogRules.Unknown
    // The requestor's name; undefined reads "User".
    property var userName: undefined
    property bool whiteboardAllowed: DialogRules.whiteboardAllowed()
    // Two RemoteControlViewModels of a remote-control alert (made here when not given): the alert's asks once,
    // so the warning row stays as it was when the alert appeared; the button's asks every 2.0 s and turns the
    // settings button into Allow once input may be injected.
    property var alertViewModel: null
    property var buttonViewModel: null
    property bool alwaysAllow: false

    readonly property var texts: DialogRules.permissionTexts(alertType, userName, whiteboardAllowed)
    readonly property bool hasCheckbox: texts.checkboxLabel !== undefined
    readonly property bool isRemoteControl: alertType === DialogRules.RemoteControl
    readonly property bool showsWarning: isRemoteControl && alertViewModel !== null && !alertViewModel.isAccessibilityOn
    readonly property bool showsSettingsButton: isRemoteControl && buttonViewModel !== null
                                                && !buttonViewModel.isAccessibilityOn

    signal answered(bool allow, bool alwaysAllow)
    signal openAccessibilitySettings()

    function answer(allow) {
        const result = DialogRules.permissionAnswer(allow, root.alwaysAllow, root.alertType)
        root.answered(result.allow, result.alwaysAllow)
    }

    onAlwaysAllowChanged: alwaysBox.checked = root.alwaysAllow

    color: OVTheme.colors.window
    radius: 13
    implicitWidth: 480
    implicitHeight: 360

    Component.onCompleted: {
        if (root.isRemoteControl) {
            if (!root.alertViewModel) {
                root.alertViewModel = DialogViewModels.remoteControl(root, false)
                root.alertViewModel.refreshAccessibilityStatus()
            }
            if (!root.buttonViewModel)
                root.buttonViewModel = DialogViewModels.remoteControl(root, true)
        }
        ControlRules.post(function() { rightButton.forceActiveFocus() })
    }

    Column {
        anchors.fill: parent

        Rectangle {
            width: parent.width
            height: Math.max(parent.height * 0.7, upperColumn.implicitHeight + 20)
            color: OVTheme.colors.brand
            radius: 13

            // Square lower corners.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 13
                color: OVTheme.colors.brand
            }

            Column {
                id: upperColumn
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 14

                Text {
                    objectName: "header"
                    width: parent.width
                    text: root.texts.header
                    color: OVTheme.colors.onBrand
                    font.pixelSize: 17
                    font.weight: Font.Medium
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    activeFocusOnTab: OVAccessibility.screenReaderEnabled
                    Accessible.role: Accessible.StaticText
                }

                Text {
                    objectName: "image"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: root.texts.image !== ""
                    width: root.texts.imageWidth
                    text: root.alertType === DialogRules.RemoteControl ? "\u2328"
                        : root.alertType === DialogRules.PrivacyCurtain ? "\u25a8" : "\u2316"
                    color: OVTheme.colors.onBrand
                    font.pixelSize: 48
                    horizontalAlignment: Text.AlignHCenter
                    Accessible.ignored: true
                }

                Text {
                    objectName: "alertMessage"
                    width: parent.width
                    text: root.texts.message
                    color: OVTheme.colors.onBrand
                    font.pixelSize: 14
                    font.weight: Font.Light
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    activeFocusOnTab: OVAccessibility.screenReaderEnabled
                    Accessible.role: Accessible.StaticText
                }

                Row {
                    objectName: "accessibilityWarning"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: root.showsWarning
                    spacing: 6
                    Text {
                        text: qsTrId("AppNeedsAccessibility")
                        color: OVTheme.colors.onBrand
                        font.pixelSize: 14
                        font.weight: Font.Medium
                    }
                    Text {
                        text: "\u26a0"
                        color: OVTheme.colors.onBrand
                        font.pixelSize: 16
                        Accessible.ignored: true
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: Math.max(parent.height * 0.3, lowerColumn.implicitHeight)

            Column {
                id: lowerColumn
                anchors.centerIn: parent
                topPadding: root.hasCheckbox ? 20 : 0

                CheckboxToggle {
                    id: alwaysBox
                    objectName: "alwaysAllow"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: root.hasCheckbox
                    text: root.hasCheckbox ? root.texts.checkboxLabel : ""
                    textColor: OVTheme.colors.onWindow
                    checked: root.alwaysAllow
                    onToggled: root.alwaysAllow = checked
                }

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    topPadding: 20
                    bottomPadding: 20
                    spacing: 100

                    StandardButton {
                        objectName: "denyButton"
                        style: ControlRules.Secondary
                        label: qsTrId("ButtonDeny")
                        keyboardShortcut: "Escape"
                        offeredWidth: 120
                        Accessible.description: qsTrId("DenyPermissionHint")
                        onClicked: root.answer(false)
                    }
                    StandardButton {
                        id: rightButton
                        objectName: root.showsSettingsButton ? "settingsButton" : "allowButton"
                        style: ControlRules.Primary
                        label: root.showsSettingsButton ? qsTrId("OpenRCSettingWindowButton") : qsTrId("ButtonAllow")
                        keyboardShortcut: "Return"
                        offeredWidth: root.showsSettingsButton ? 200 : 120
                        Accessible.name: root.showsSettingsButton ? qsTrId("OpenAccessibilitySettingsLabel")
                                                                  : qsTrId("ButtonAllow")
                        Accessible.description: root.showsSettingsButton ? qsTrId("OpenAccessibilitySettingsHint")
                                                                         : qsTrId("AllowPermissionHint")
                        onClicked: {
                            if (root.showsSettingsButton) {
                                root.buttonViewModel.openAccessibilitySettings()
                                root.openAccessibilitySettings()
                            }
                            else
                                root.answer(true)
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: 12
        color: "transparent"
        border.width: 2
        border.color: OVTheme.colors.windowBorder
        Accessible.ignored: true
    }
}
