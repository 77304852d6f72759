pragma ComponentBehavior: Bound

import QtQuick
import Orvanta.Foundation
import Orvanta.Dialogs

// The main window's screen on which the user allows or denies the session a code resolved to: the session's
// consent message (its links open in the browser), the recording notice with its opt-out box, the
// remote-control notice, the licence line and the Deny and Allow buttons. The answer goes to the client loop;
// the screen sizes the main window to what it shows. The message can be read token by token with Tab and the
// arrow keys.
Rectangle {
    id: root

    // A ConsentViewModel; made here when the creator gives none.
    property var viewModel: null
    property bool optOutOfRecording: false

    // How the client window shows this screen (it sizes the window itself).
    readonly property string windowSizeOption: "none"
    readonly property bool resizable: false
    readonly property bool showsAppNameInTitleBar: true

    readonly property var tokens: viewModel ? viewModel.consentMessage : []
    readonly property bool recordSession: viewModel ? viewModel.recordSession : false
    readonly property bool optOutRecordingAllowed: viewModel ? viewModel.optOutRecordingAllowed : true
    readonly property bool remoteControl: viewModel ? viewModel.remoteControl : false
    readonly property bool showLicenseAgreement: viewModel ? viewModel.showLicenseAgreement : true
    readonly property int selectedToken: viewModel ? viewModel.selectedHeaderTokenIndex : -1
    readonly property var hostWindow: Window.window

    // Put in a window after it was made: the window takes the screen's size.
    onHostWindowChanged: {
        if (root.viewModel)
            root.applyWindowSize(root.viewModel.windowWidth, root.viewModel.windowHeight)
    }

    function allow() {
        root.viewModel.allow(root.optOutOfRecording)
    }
    function deny() {
        root.viewModel.deny()
    }
    function toggleOptOutOfRecording() {
        if (root.optOutRecordingAllowed)
            root.optOutOfRecording = !root.optOutOfRecording
    }
    // A text shown as written inside styled text: its markup characters are not markup.
    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    function openLicenseAgreement() {
        if (root.showLicenseAgreement)
            root.viewModel.openLicenseAgreement()
    }
    function applyWindowSize(width, height) {
        root.implicitWidth = width
        root.implicitHeight = height
        if (root.Window.window) {
            root.Window.window.width = width
            root.Window.window.height = height
        }
    }
    function keyOf(event) {
        if (event.key === Qt.Key_Backtab || (event.key === Qt.Key_Tab && (event.modifiers & Qt.ShiftModifier)))
            return 1
        if (event.key === Qt.Key_Tab)
            return 0
        if (event.key === Qt.Key_Down)
            return 2
        if (event.key === Qt.Key_Up)
            return 3
        return 4
    }

    // The box's own toggling replaces its binding; the space key on the row changes the choice too.
    onOptOutOfRecordingChanged: optOutBox.checked = root.optOutOfRecording

    color: OVTheme.colors.window
    implicitWidth: 400
    implicitHeight: 300

    Component.onCompleted: {
        if (!root.viewModel)
            root.viewModel = DialogViewModels.consent(root)
        // Also for the values present when the screen first shows, not only for later changes.
        root.applyWindowSize(root.viewModel.windowWidth, root.viewModel.windowHeight)
    }

    // Only a view model with the signals: a fixture's plain values have none.
    Connections {
        target: root.viewModel && root.viewModel.windowSizeRequested ? root.viewModel : null
        function onWindowSizeRequested(width, height) {
            root.applyWindowSize(width, height)
        }
        function onNavigationChanged() {
            const index = root.viewModel.selectedHeaderTokenIndex
            if (index >= 0 && index < tokenRepeater.count) {
                const item = tokenRepeater.itemAt(index)
                const target = Math.max(0, Math.min(item.y + item.height / 2 - header.height / 2,
                                                    header.contentHeight - header.height))
                scrollAnimation.to = target
                scrollAnimation.restart()
            }
        }
    }

    Column {
        id: layout
        anchors.fill: parent

        Rectangle {
            id: headerBand
            width: parent.width
            height: Math.max(60, parent.height - rows.implicitHeight)
            color: OVTheme.colors.windowVeryLightBrandBackground

            Row {
                anchors.fill: parent
                anchors.topMargin: 20
                anchors.bottomMargin: 20
                spacing: 10

                Item {
                    width: 80
                    height: parent.height
                    Image {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 60
                        height: 60
                        fillMode: Image.PreserveAspectFit
                        source: OVTheme.logo
                        Accessible.ignored: true
                    }
                }

                Flickable {
                    id: header
                    objectName: "consentMessageArea"
                    width: parent.width - 90
                    height: parent.height
                    contentWidth: width
                    contentHeight: messageColumn.implicitHeight
                    clip: true
                    activeFocusOnTab: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: root.viewModel ? root.viewModel.consentMessagePlain : ""
                    onActiveFocusChanged: root.viewModel.headerAreaFocusChanged(activeFocus)
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_Space && root.selectedToken >= 0) {
                            const token = root.tokens[root.selectedToken]
                            if (token && token.kind === "link") {
                                root.viewModel.openLink(token.url, true)
                                event.accepted = true
                                return
                            }
                        }
                        event.accepted = root.viewModel.handleHeaderKey(root.keyOf(event), header.activeFocus)
                    }

                    NumberAnimation on contentY {
                        id: scrollAnimation
                        running: false
                        duration: 200
                        easing.type: Easing.InOutQuad
                    }

                    Column {
                        id: messageColumn
                        width: header.width - 20
                        // A short message sits centred vertically.
                        y: Math.max(0, (header.height - implicitHeight) / 2)

                        Repeater {
                            id: tokenRepeater
                            model: root.tokens

                            Text {
                                id: token
                                required property var modelData
                                required property int index
                                readonly property bool isLink: modelData.kind === "link"
                                width: messageColumn.width
                                text: modelData.text
                                color: isLink ? OVTheme.colors.onWindowHyperlink : OVTheme.colors.onWindow
                                font.pixelSize: 15
                                font.underline: isLink
                                wrapMode: Text.WordWrap
                                Accessible.role: isLink ? Accessible.Link : Accessible.StaticText
                                Accessible.name: text

                                Rectangle {
                                    anchors.fill: parent
                                    anchors.margins: -2
                                    visible: header.activeFocus && root.viewModel
                                             && root.viewModel.focusedHeaderTokenIndex === token.index
                                    color: "transparent"
                                    border.width: 2
                                    border.color: OVTheme.colors.onWindowHyperlink
                                    radius: 3
                                }

                                MouseArea {
                                    anchors.fill: parent
                                    enabled: token.isLink
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: root.viewModel.openLink(token.modelData.url, false)
                                }
                            }
                        }
                    }
                }
            }
        }

        Column {
            id: rows
            width: parent.width

            Rectangle { width: parent.width; height: 1; color: OVTheme.colors.windowBorder }

            Rectangle {
                id: recordingRow
                objectName: "recordingRow"
                visible: root.recordSession
                width: parent.width
                height: recordingColumn.implicitHeight + 16
                color: OVTheme.colors.window
                activeFocusOnTab: visible
                Keys.onSpacePressed: root.toggleOptOutOfRecording()
                Accessible.role: Accessible.Grouping
                Accessible.name: recordingHeading.text

                Column {
                    id: recordingColumn
                    anchors.centerIn: parent
                    spacing: 6

                    Text {
                        id: recordingHeading
                        objectName: "recordingHeading"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.optOutOfRecording ? qsTrId("UserDeclinedRecordingConfirmationHeader")
                                                     : qsTrId("RecordingEnabled")
                        color: root.optOutOfRecording ? OVTheme.colors.onWindow : OVTheme.colors.red
                        font.pixelSize: 15
                    }

                    CheckboxToggle {
                        id: optOutBox
                        objectName: "doNotRecord"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: root.optOutRecordingAllowed
                        text: qsTrId("DoNotRecord")
                        textColor: OVTheme.colors.checkboxTextActive
                        checked: root.optOutOfRecording
                        activeFocusOnTab: false
                        onToggled: root.optOutOfRecording = checked
                    }
                }
            }

            Rectangle {
                visible: root.recordSession
                width: parent.width; height: 1; color: OVTheme.colors.windowBorder
            }

            Rectangle {
                objectName: "remoteControlRow"
                visible: root.remoteControl
                width: parent.width
                height: remoteNotice.implicitHeight + 16
                color: OVTheme.colors.window
                activeFocusOnTab: visible
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTrId("RemoteControlSection")
                Accessible.description: remoteNotice.text

                Row {
                    anchors.centerIn: parent
                    spacing: 20
                    Text {
                        text: "\u2328"
                        color: OVTheme.colors.onWindow
                        font.pixelSize: 20
                        Accessible.ignored: true
                    }
                    Text {
                        id: remoteNotice
                        objectName: "remoteControlNotice"
                        width: Math.min(implicitWidth, root.width - 80)
                        text: root.viewModel ? root.viewModel.remoteControlNotice : ""
                        color: OVTheme.colors.onWindow
                        font.pixelSize: 15
                        wrapMode: Text.WordWrap
                    }
                }
            }

            Rectangle {
                visible: root.remoteControl
                width: parent.width; height: 1; color: OVTheme.colors.windowBorder
            }

            Rectangle {
                objectName: "licenseRow"
                width: parent.width
                height: licenseLine.implicitHeight + 16
                color: OVTheme.colors.window
                activeFocusOnTab: true
                Keys.onSpacePressed: root.openLicenseAgreement()
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTrId("SelectScreenAgree") + " " + qsTrId("SelectScreenAgreement")

                // One text that wraps, so a narrow window shows the whole line: the agreement's name is a link
                // while the session offers it.
                Text {
                    id: licenseLine
                    objectName: "licenseAgreement"
                    anchors.centerIn: parent
                    width: parent.width - 40
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    textFormat: Text.StyledText
                    text: root.escaped(qsTrId("SelectScreenAgree")) + " "
                          + (root.showLicenseAgreement ? "<a href=\"license\">" + root.escaped(qsTrId("SelectScreenAgreement")) + "</a>"
                                                       : root.escaped(qsTrId("SelectScreenAgreement")))
                    color: OVTheme.colors.onWindow
                    linkColor: OVTheme.colors.onWindowHyperlink
                    font.pixelSize: 15
                    Accessible.description: root.showLicenseAgreement
                        ? qsTrId("LicenseAgreementAccessibilityValue") + " " + qsTrId("SelectScreenAgreement") : ""
                    onLinkActivated: root.openLicenseAgreement()
                    HoverHandler {
                        enabled: root.showLicenseAgreement
                        cursorShape: licenseLine.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
                }
            }

            Rectangle { width: parent.width; height: 1; color: OVTheme.colors.windowBorder }

            Rectangle {
                width: parent.width
                height: 35 + 60
                color: OVTheme.colors.window

                Row {
                    anchors.centerIn: parent
                    spacing: 80

                    StandardButton {
                        objectName: "denyButton"
                        style: ControlRules.Secondary
                        label: qsTrId("ButtonDeny")
                        keyboardShortcut: "Escape"
                        offeredWidth: 120
                        Accessible.description: qsTrId("DenyConsentHint")
                        onClicked: root.deny()
                    }
                    StandardButton {
                        objectName: "allowButton"
                        style: ControlRules.Primary
                        label: qsTrId("ButtonAllow")
                        keyboardShortcut: "Return"
                        offeredWidth: 120
                        Accessible.description: qsTrId("AllowConsentHint")
                        onClicked: root.allow()
                    }
                }
            }
        }
    }
}
