import QtQuick
import Orvanta.Foundation
import Orvanta.Session
import Orvanta.StatusBar

// The screen once the session connection is gone: "session closed", the auto-close countdown while the
// client closes itself, the button that closes the application and, when files were received, the choice to
// delete them on closing. The choice goes to the session loop and shows once the loop has kept it.
Rectangle {
    id: root

    required property SessionViewModels viewModels

    readonly property ClientScreenModel client: viewModels.clientScreenModel(root)
    // The session window's view model: the deletion choice comes from it and goes through it.
    required property SessionViewModel sessionViewModel
    readonly property var fileTransfer: viewModels.fileTransferViewModel(root)
    readonly property int receivedFiles: viewModels.downloadedFileCount(fileTransfer, fileTransfer.count)
    readonly property bool screenReaderOn: OVAccessibility.screenReaderEnabled

    // The first fine time left seen on this screen: the bar's full length.
    property real autoCloseTotal: -1
    readonly property int secondsLeft: client.autoCloseRemainingDuration
    // The seconds the message showed last; -1 while it shows none.
    property int shownSeconds: -1

    readonly property alias closeButton: closeButton
    readonly property alias deleteFilesToggle: deleteFilesToggle

    color: OVTheme.colors.window

    function takeTotal() {
        if (root.autoCloseTotal < 0 && root.client.autoCloseRemainingDurationFine >= 0)
            root.autoCloseTotal = root.client.autoCloseRemainingDurationFine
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

    Component.onCompleted: {
        // The end of the connection must not stay hidden behind other programs.
        root.viewModels.revealMainWindow()
        root.takeTotal()
        root.shownSeconds = root.client.autoClosing && SessionRules.showsCountdownMessage(root.secondsLeft)
                ? root.secondsLeft : -1
    }

    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: 8

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 32
            spacing: 20

            Text {
                objectName: "sessionClosed"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTrId("SessionClosed")
                color: OVTheme.colors.onWindow
                font: FontScaleManager.standardFont(FontScaleManager.Title)
                activeFocusOnTab: root.screenReaderOn
            }

            Column {
                objectName: "countdown"
                visible: root.client.autoClosing
                width: parent.width
                spacing: 8

                Text {
                    objectName: "countdownMessage"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: root.secondsLeft >= 0
                    text: SessionRules.showsCountdownMessage(root.secondsLeft)
                          ? SessionRules.countdownMessage(root.secondsLeft) : " "
                    color: OVTheme.colors.onWindow
                }

                CountdownBar {
                    objectName: "countdownBar"
                    visible: root.client.autoCloseRemainingDurationFine >= 0 && root.autoCloseTotal >= 0
                    x: 16
                    width: parent.width - 32
                    height: 7
                    overWindow: true
                    fraction: Math.max(0, SessionRules.countdownFraction(root.client.autoCloseRemainingDurationFine,
                                                                         root.autoCloseTotal))
                }
            }

            StandardButton {
                id: closeButton

                objectName: "CloseButton"
                anchors.horizontalCenter: parent.horizontalCenter
                style: ControlRules.Primary
                label: qsTrId("ButtonClose")
                keyboardShortcut: "Return"
                offeredWidth: 120
                Accessible.description: qsTrId("ExitButtonAccessibilityHint")
                onClicked: root.client.close()
            }
        }

        Item {
            width: 1
            height: 10
        }

        CheckboxToggle {
            id: deleteFilesToggle

            objectName: "deleteDownloads"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.receivedFiles > 0
            spacing: 10
            text: qsTrId("DeleteDownloads")
            textColor: OVTheme.colors.onWindow
            // The session's view model goes before this screen when the window closes.
            checked: root.sessionViewModel ? root.sessionViewModel.deleteFileUponDownload : false
            // The box shows what the session loop keeps: the click only asks for the change.
            onToggled: {
                const wanted = deleteFilesToggle.checked
                deleteFilesToggle.checked = Qt.binding(function() {
                    return root.sessionViewModel ? root.sessionViewModel.deleteFileUponDownload : false
                })
                if (root.sessionViewModel)
                    root.sessionViewModel.updateFileDeletePolicy(wanted)
            }
        }
    }
}
