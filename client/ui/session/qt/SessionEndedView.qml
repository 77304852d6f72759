import QtQuick
import Orvanta.Foundation
import Orvanta.Session

// The screen after the session has ended: what becomes of the recording and of the received files, the
// auto-close countdown when the session closes the client by itself, and one button that closes the
// application. Choices go to the session loop and show once the loop has kept them. Screen-reader users hear
// an introduction when the screen appears (or, if the application was in the background, when it comes back).
Rectangle {
    id: root

    required property SessionViewModels viewModels

    readonly property ClientScreenModel client: viewModels.clientScreenModel(root)
    // A SessionEndedViewModel.
    readonly property var viewModel: viewModels.sessionEndedViewModel(root)
    readonly property var fileTransfer: viewModels.fileTransferViewModel(root)
    readonly property int receivedFiles: viewModels.downloadedFileCount(fileTransfer, fileTransfer.count)
    readonly property var layout: SessionRules.sessionEndedLayout(viewModel.hasRecording, receivedFiles > 0,
                                                                  client.autoClosing)
    readonly property real contentWidth: SessionRules.contentWidth(width)
    readonly property real sectionWidth: SessionRules.sectionWidth(width)
    readonly property bool screenReaderOn: OVAccessibility.screenReaderEnabled

    property real autoCloseTotal: -1
    property bool didAnnounceIntro: false
    readonly property int secondsLeft: client.autoCloseRemainingDuration
    property int shownSeconds: -1

    readonly property alias doneButton: doneButton
    readonly property alias title: title

    color: OVTheme.colors.window

    function takeTotal() {
        if (root.autoCloseTotal < 0 && root.client.autoCloseRemainingDurationFine >= 0)
            root.autoCloseTotal = root.client.autoCloseRemainingDurationFine
    }

    function announceIntro() {
        if (root.didAnnounceIntro)
            return
        if (!root.viewModels.applicationActive || !root.screenReaderOn)
            return
        root.didAnnounceIntro = true
        ControlRules.post(function() { title.forceActiveFocus(Qt.OtherFocusReason) })
        root.viewModels.announce(root.layout.intro)
        introRepeat.start()
    }

    onSecondsLeftChanged: {
        const shows = root.client.autoClosing && SessionRules.showsCountdownMessage(root.secondsLeft)
        if (shows && root.shownSeconds >= 1 && SessionRules.announcesCountdown(root.secondsLeft))
            root.viewModels.announce(SessionRules.countdownMessage(root.secondsLeft))
        root.shownSeconds = shows ? root.secondsLeft : -1
    }

    Connections {
        target: root.client
        function onAutoCloseChanged() { root.takeTotal() }
    }

    Connections {
        target: root.viewModels
        function onApplicationActiveChanged() {
            if (root.viewModels.applicationActive)
                root.announceIntro()
        }
    }

    Timer {
        id: introRepeat
        interval: 350
        onTriggered: {
            if (root.viewModels.applicationActive && root.screenReaderOn)
                root.viewModels.announce(root.layout.intro)
        }
    }

    Component.onCompleted: {
        // The end of the session must not stay hidden behind other programs.
        root.viewModels.revealMainWindow()
        root.takeTotal()
        root.shownSeconds = root.client.autoClosing && SessionRules.showsCountdownMessage(root.secondsLeft)
                ? root.secondsLeft : -1
        root.announceIntro()
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 36)
        clip: true

        Column {
            id: column

            y: Math.max(18, (parent.height - implicitHeight) / 2)
            width: parent.width
            spacing: 20

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24

                Text {
                    id: title

                    objectName: "sessionEndedTitle"
                    text: qsTrId("SessionEnded")
                    color: OVTheme.colors.onWindow
                    font: FontScaleManager.standardFont(FontScaleManager.Title2)
                    activeFocusOnTab: root.screenReaderOn
                    Accessible.role: Accessible.Heading
                    Accessible.name: root.layout.intro
                }

                SessionEndedCountdown {
                    objectName: "countdownInTitleRow"
                    visible: root.layout.titleAndCountdownInOneRow
                    anchors.bottom: title.bottom
                    width: Math.max(0, root.contentWidth - title.width - 24)
                    secondsLeft: root.secondsLeft
                    fineLeft: root.client.autoCloseRemainingDurationFine
                    total: root.autoCloseTotal
                }
            }

            SessionEndedCountdown {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.client.autoClosing && !root.layout.titleAndCountdownInOneRow
                width: root.contentWidth
                secondsLeft: root.secondsLeft
                fineLeft: root.client.autoCloseRemainingDurationFine
                total: root.autoCloseTotal
            }

            Rectangle {
                objectName: "countdownDivider"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.layout.dividerUnderCountdown
                width: root.contentWidth
                height: 1
                color: OVTheme.colors.windowBorder
            }

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10

                Text {
                    objectName: "sessionEndedPrompt"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: root.layout.promptKey !== ""
                    width: Math.min(implicitWidth, root.contentWidth)
                    text: root.layout.prompt
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    color: OVTheme.colors.onWindow
                    font: FontScaleManager.standardFont(FontScaleManager.Subheadline)
                }

                Column {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 16

                    RecordingStorageSection {
                        id: recordingSection

                        objectName: "recordingSection"
                        visible: root.viewModel.hasRecording
                        width: root.sectionWidth
                        viewModels: root.viewModels
                        choice: root.viewModel.recordingStorageChoice
                        downloadCopy: root.viewModel.downloadRecordingCopy
                        shareURL: root.viewModel.recordingShareURL
                        showHeader: root.layout.hasBothSections
                        onChoiceRequested: (choice) => root.viewModel.setRecordingStorageChoice(choice)
                        onDownloadCopyRequested: (copy) => root.viewModel.setDownloadRecordingCopy(copy)
                    }

                    Rectangle {
                        objectName: "sectionDivider"
                        visible: root.layout.hasBothSections
                        width: root.contentWidth
                        height: 9
                        color: "transparent"

                        Rectangle {
                            anchors.centerIn: parent
                            width: parent.width
                            height: 1
                            color: OVTheme.colors.windowBorder
                        }
                    }

                    TransferredFilesSection {
                        id: filesSection

                        objectName: "filesSection"
                        visible: root.receivedFiles > 0
                        deleteFiles: root.viewModel.deleteTransferredFiles
                        showHeader: root.layout.hasBothSections
                        onDeleteFilesRequested: (remove) => root.viewModel.setDeleteTransferredFiles(remove)
                        onOpenFolderRequested: root.viewModels.openDownloadFolder()
                    }
                }
            }

            StandardButton {
                id: doneButton

                objectName: "SessionEndedDoneButton"
                anchors.horizontalCenter: parent.horizontalCenter
                style: ControlRules.Primary
                label: root.layout.button
                keyboardShortcut: "Return"
                offeredWidth: 120
                Accessible.description: qsTrId("CloseApplicationHint")
                onClicked: root.client.close()
            }
        }
    }
}
