import QtQuick
import Orvanta.Foundation
import Orvanta.Dialogs

// Asks the user to confirm the end of the session. When offered, the box that deletes downloaded files shows
// the session's current choice and hands each change straight to the session loop; the answer itself only
// ends (true) or cancels (false).
TwoPanelDialog {
    id: root

    property bool showDeleteCheckbox: false
    // An EndSessionViewModel; made here when the creator gives none.
    property var sessionViewModel: null
    property bool deleteFiles: true

    signal answered(bool end)

    // The box's own toggling replaces its binding; the session's value is put back in step by hand.
    onDeleteFilesChanged: deleteBox.checked = root.deleteFiles

    symbol: "questionmark.circle.fill"
    foreground: OVTheme.colors.onBrand
    lowerShare: DialogRules.lowerPanelHeight(1, showDeleteCheckbox)

    Component.onCompleted: {
        if (!root.sessionViewModel)
            root.sessionViewModel = DialogViewModels.endSession(root)
        root.deleteFiles = root.sessionViewModel.deleteFileUponDownload
    }

    Connections {
        target: root.sessionViewModel
        function onDeleteFileUponDownloadChanged() {
            root.deleteFiles = root.sessionViewModel.deleteFileUponDownload
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 16

        CheckboxToggle {
            id: deleteBox
            objectName: "DeleteDownloadedFilesCheckbox"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.showDeleteCheckbox
            text: qsTrId("DeleteDownloads")
            textColor: OVTheme.colors.onWindow
            checked: root.deleteFiles
            onToggled: {
                root.deleteFiles = checked
                root.sessionViewModel.updateFileDeletePolicy(checked)
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 50

            StandardButton {
                objectName: "CancelEndSessionButton"
                style: ControlRules.Secondary
                label: qsTrId("ButtonCancel")
                keyboardShortcut: "Escape"
                offeredWidth: 120
                Accessible.description: qsTrId("CancelButtonHint")
                onClicked: root.answered(false)
            }
            StandardButton {
                objectName: "EndSessionButton"
                style: ControlRules.Primary
                label: qsTrId("ButtonEndSession")
                keyboardShortcut: "Return"
                offeredWidth: 120
                Accessible.description: qsTrId("CloseApplicationHint")
                onClicked: root.answered(true)
            }
        }
    }
}
