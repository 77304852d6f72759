pragma ComponentBehavior: Bound
import QtQuick
import Orvanta.Foundation
import Orvanta.Session

// The recording's part of the session-ended screen: keep it for the technician or delete it, ask for a copy,
// and, once a copy is wanted and there is an address, the address with a copy button. It keeps nothing: it
// shows its owner's values and tells the owner what the user picked.
Column {
    id: root

    required property SessionViewModels viewModels
    // 0 keep for the technician, 1 delete from the technician's storage.
    property int choice: 1
    property bool downloadCopy: false
    property string shareURL: ""
    property bool showHeader: false

    readonly property alias keepRow: keepRow
    readonly property alias deleteRow: deleteRow
    readonly property alias copyToggle: copyToggle

    signal choiceRequested(int choice)
    signal downloadCopyRequested(bool copy)

    spacing: 10

    Text {
        objectName: "recordingHeader"
        visible: root.showHeader
        text: qsTrId("RecordingSectionHeader")
        color: OVTheme.colors.onWindowGray
        font.pointSize: FontScaleManager.standardFont(FontScaleManager.Caption).pointSize
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
    }

    Rectangle {
        width: root.width
        height: choices.implicitHeight + 28
        radius: 12
        color: OVTheme.colors.window
        border.width: 1
        border.color: OVTheme.colors.windowBorder

        Column {
            id: choices

            x: 24
            y: 14
            width: parent.width - 48
            spacing: 14

            RadioButton {
                id: keepRow
                objectName: "RecordingSaveForAgentRadio"
                width: parent.width
                title: qsTrId("RecordingSaveForAgent")
                accessibilityTitle: qsTrId("RecordingSaveForAgentAccessibility")
                isSelected: root.choice === 0
                onClicked: root.choiceRequested(0)
            }

            RadioButton {
                id: deleteRow
                objectName: "RecordingDeleteFromStorageRadio"
                width: parent.width
                title: qsTrId("RecordingDeleteFromStorage")
                accessibilityTitle: qsTrId("RecordingDeleteFromStorageAccessibility")
                isSelected: root.choice === 1
                isDestructive: true
                onClicked: root.choiceRequested(1)
            }
        }
    }

    CheckboxToggle {
        id: copyToggle

        objectName: "RecordingDownloadCopyCheckbox"
        spacing: 10
        text: qsTrId("RecordingDownloadCopy")
        textColor: OVTheme.colors.onWindow
        checked: root.downloadCopy
        Accessible.name: qsTrId("RecordingDownloadCopyAccessibility")
        onToggled: {
            const wanted = copyToggle.checked
            copyToggle.checked = Qt.binding(function() { return root.downloadCopy })
            root.downloadCopyRequested(wanted)
        }
    }

    CopyableURLRow {
        objectName: "recordingAddress"
        visible: root.downloadCopy && root.shareURL !== ""
        width: root.width
        viewModels: root.viewModels
        url: root.shareURL
    }
}
