import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Orvanta.Foundation
import Orvanta.FileTransfer

// The transfer panel of a session: the upload button and the drag-and-drop hint, the list of sent, received
// and offered files, and a drop target for files from the file manager. `viewModel` is a
// FileTransferPanelModel; the panel makes its own when none is given.
Item {
    id: panel

    property var viewModel: null
    readonly property var model: panel.viewModel !== null ? panel.viewModel : ownModel.item
    property int focusedChild: -1

    readonly property bool paused: panel.model ? panel.model.sessionPaused : false
    readonly property var files: panel.model ? panel.model.files : []
    readonly property int count: panel.files.length
    readonly property real fontScale: FontScaleManager.fontScale
    readonly property real bodySize: FontScaleManager.standardFont(FontScaleManager.Body).pointSize * panel.fontScale
    readonly property bool screenReaderOn: OVAccessibility.screenReaderEnabled

    function upload(urls) {
        if (panel.model && urls.length > 0)
            panel.model.uploadFilesFromURL(urls)
    }

    // The toolkit's own file dialog, for a desktop without a file chooser of its own.
    FileDialog {
        id: fileDialog
        objectName: "uploadFileDialog"
        title: qsTrId("ButtonUploadFiles")
        fileMode: FileDialog.OpenFiles
        currentFolder: panel.model && panel.model.homeFolder ? panel.model.homeFolder : ""
        onAccepted: panel.upload(fileDialog.selectedFiles)
    }

    // Only a panel model with the signal: a fixture's plain values have none.
    Connections {
        target: panel.model && panel.model.fileDialogRequested ? panel.model : null
        function onFileDialogRequested() {
            fileDialog.open()
        }
    }

    Loader {
        id: ownModel
        active: panel.viewModel === null
        sourceComponent: Component {
            FileTransferPanelModel {}
        }
    }

    onCountChanged: {
        if (panel.count >= 1)
            list.positionViewAtIndex(panel.count - 1, ListView.Beginning)
    }
    onFocusedChildChanged: {
        if (panel.focusedChild >= 0)
            list.positionViewAtIndex(panel.focusedChild, ListView.Beginning)
    }

    Rectangle {
        anchors.fill: parent
        color: OVTheme.colors.window
    }

    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        height: headerRow.implicitHeight + 40

        Row {
            id: headerRow
            x: 20
            y: 20
            spacing: 8

            Item {
                id: uploadButton
                objectName: "uploadButton"
                width: uploadText.implicitWidth + 50
                height: uploadText.implicitHeight + 16
                enabled: panel.model ? panel.model.uploadEnabled : false
                anchors.verticalCenter: parent.verticalCenter
                activeFocusOnTab: uploadFocus.focusStop
                Keys.onSpacePressed: (event) => uploadFocus.spacePressed(event)
                readonly property bool hovered: uploadHover.hovered && !panel.paused

                Accessible.role: Accessible.Button
                Accessible.name: qsTrId("ButtonUploadFiles")
                Accessible.description: qsTrId("UploadFilesButtonHint")
                Accessible.onPressAction: panel.model.chooseFiles()

                RoundedCornerShape {
                    anchors.fill: parent
                    radius: OVTheme.isHighContrast ? 0 : 6
                    corners: 15
                    color: uploadButton.hovered ? OVTheme.colors.buttonPrimaryHover : OVTheme.colors.buttonPrimary
                    opacity: uploadButton.enabled ? 1 : 0.5
                }
                Rectangle {
                    anchors.fill: parent
                    visible: OVTheme.isHighContrast
                    color: "transparent"
                    border.width: 1
                    border.color: OVTheme.colors.buttonPrimaryBorder
                }
                Text {
                    id: uploadText
                    anchors.centerIn: parent
                    text: qsTrId("ButtonUploadFiles")
                    font.pointSize: panel.bodySize
                    color: uploadButton.hovered ? OVTheme.colors.onButtonPrimaryHover : OVTheme.colors.onButtonPrimary
                    Accessible.ignored: true
                }
                TapHandler {
                    onTapped: panel.model.chooseFiles()
                }
                HoverHandler {
                    id: uploadHover
                    enabled: !panel.paused
                    onHoveredChanged: hovered ? CursorStack.push() : CursorStack.pop()
                }
                FocusOptions {
                    id: uploadFocus
                    isButton: true
                    spaceAction: function() { panel.model.chooseFiles() }
                }
            }

            Text {
                objectName: "dragAndDropHint"
                anchors.verticalCenter: parent.verticalCenter
                visible: !panel.paused
                text: qsTrId("DragAndDrop")
                font.pointSize: panel.bodySize
                color: OVTheme.colors.onWindow
                activeFocusOnTab: panel.screenReaderOn
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 2
            color: OVTheme.colors.windowBorder
        }
    }

    ListView {
        id: list
        objectName: "fileList"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: panel.files
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Accessible.role: Accessible.List
        Accessible.name: qsTrId("FileList")

        // Delegates reach the panel by its id; this linter cannot follow that.
        // qmllint disable unqualified
        // A focus scope per row, so keyboard focus on one of its buttons counts as focus on the row.
        delegate: FocusScope {
            id: cell
            required property var modelData
            required property int index
            width: list.width
            height: fileRow.height
            onActiveFocusChanged: if (cell.activeFocus) panel.focusedChild = cell.index

            FileRowView {
                id: fileRow
                width: parent.width
                viewModel: panel.model
                index: cell.index
                file: cell.modelData
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                height: 1
                color: OVTheme.colors.windowBorder
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                enabled: cell.modelData.hasLocalFile === true
                onTapped: rowMenu.popup()
            }
            TapHandler {
                acceptedButtons: Qt.LeftButton
                onDoubleTapped: {
                    if (cell.modelData.hasLocalFile === true)
                        panel.model.openUnchecked(cell.index)
                }
            }
            Menu {
                id: rowMenu
                MenuItem {
                    text: qsTrId("OpenInFinder")
                    onTriggered: panel.model.revealUnchecked(cell.index)
                }
                MenuItem {
                    text: qsTrId("OpenFile")
                    onTriggered: panel.model.openUnchecked(cell.index)
                }
            }
        }
    }
    // qmllint enable unqualified

    DropArea {
        id: drop
        objectName: "dropArea"
        anchors.fill: parent
        enabled: !panel.paused
        keys: ["text/uri-list"]
        onEntered: (drag) => {
            drag.accepted = drag.hasUrls
        }
        // Each dropped file is its own request, as it would arrive one by one.
        onDropped: (dropEvent) => {
            for (let i = 0; i < dropEvent.urls.length; ++i)
                panel.upload([dropEvent.urls[i]])
            dropEvent.acceptProposedAction()
        }
    }

    Item {
        objectName: "dropOverlay"
        anchors.fill: parent
        visible: drop.containsDrag

        Rectangle {
            anchors.fill: parent
            color: OVTheme.colors.windowGray
            opacity: 0.7
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: 30
            radius: 20
            color: "transparent"
            border.width: 4
            border.color: OVTheme.colors.onFileTransferDropOverlay
        }
        Text {
            anchors.centerIn: parent
            text: qsTrId("DropHere")
            font.pointSize: 64 * panel.fontScale
            color: OVTheme.colors.onFileTransferDropOverlay
            activeFocusOnTab: panel.screenReaderOn
        }
    }
}
