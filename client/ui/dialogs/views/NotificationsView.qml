import QtQuick
import Orvanta.Foundation
import Orvanta.Dialogs
import Orvanta.FileTransfer
import Orvanta.Update

// qmllint disable unqualified
// (The dialogs below are made by the Loader in this file's own context, where `root` is known.)

// The modal question of the notifications loop, in the dialog that answers its kind, framed as the kind asks
// (360 x 270 for yes/no, end of session and information; 480 wide for a download and the proxy prompt; the
// others size themselves). Nothing is drawn while no question is shown. The answer goes through the view
// model, which stops showing the question until the loop publishes its next model.
Item {
    id: root

    // A NotificationsViewModel; made here when the creator gives none.
    property var viewModel: null
    readonly property string kind: viewModel ? viewModel.dialogKind : ""

    Component.onCompleted: {
        if (!root.viewModel)
            root.viewModel = DialogViewModels.notifications(root)
    }

    implicitWidth: loader.item ? (viewModel.dialogWidth > 0 ? viewModel.dialogWidth : loader.item.implicitWidth) : 0
    // A dialog of a fixed height grows when its message needs more.
    implicitHeight: loader.item ? (viewModel.dialogHeight > 0
                                   ? Math.max(viewModel.dialogHeight, loader.item.implicitHeight)
                                   : loader.item.implicitHeight) : 0

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: {
            switch (root.kind) {
            case "YesNo": return yesNo
            case "PermissionRequest": return permissionQuestion
            case "EndSession": return endSession
            case "CertWarning": return certWarning
            case "OkOnly": return info
            case "ProxyUserPasswordPrompt": return proxy
            case "FileDownload": return fileDownload
            case "BlockedFiles": return blockedFiles
            case "RemoveExistingApps": return removeExistingApps
            default: return null
            }
        }
    }

    Component {
        id: yesNo
        YesNoView {
            message: root.viewModel.description
            defaultYes: root.viewModel.defaultYes
            label: root.viewModel.label
            nonModal: root.viewModel.nonModal
            onAnswered: (yes) => root.viewModel.answerDialog(yes)
        }
    }
    Component {
        id: permissionQuestion
        YesNoView {
            message: root.viewModel.description
            defaultYes: true
            nonModal: root.viewModel.nonModal
            onAnswered: (yes) => root.viewModel.answerDialog(yes)
        }
    }
    Component {
        id: endSession
        EndSessionView {
            message: root.viewModel.description
            showDeleteCheckbox: root.viewModel.showDeleteCheckbox
            nonModal: root.viewModel.nonModal
            onAnswered: (end) => root.viewModel.answerDialog(end)
        }
    }
    Component {
        id: certWarning
        CertWarningView {
            message: root.viewModel.description
            defaultYes: root.viewModel.defaultYes
            onAnswered: (proceed) => root.viewModel.answerDialog(proceed)
        }
    }
    Component {
        id: info
        InfoView {
            message: root.viewModel.description
            notificationType: root.viewModel.notificationType
            nonModal: root.viewModel.nonModal
            onAcknowledged: root.viewModel.answerDialog(true)
        }
    }
    Component {
        id: proxy
        ProxyUserPasswordPrompt {
            message: root.viewModel.description
            onAnswered: (ok, user, password) => root.viewModel.answerDialog(ok, false, user, password)
        }
    }
    // The other installed copies of the client, listed with the question whether to remove them.
    Component {
        id: removeExistingApps
        RemoveExistingAppsDialog {
            paths: root.viewModel.paths
            message: root.viewModel.description
            defaultYes: root.viewModel.defaultYes
            minDialogWidth: 360
            onAnswered: (remove) => root.viewModel.answerDialog(remove)
        }
    }
    // The technician's offer of files: the offered files, the "from now on" box, Cancel and Accept.
    Component {
        id: fileDownload
        FileDownloadView {
            description: root.viewModel.description
            files: root.viewModel.files
            minDialogWidth: 360
            // The dialog may take up to 90 % of the screen's height.
            visibleScreenHeight: root.Screen.desktopAvailableHeight
            onAnswered: (accepted, alwaysAllow) => root.viewModel.answerDialog(accepted, alwaysAllow)
        }
    }
    // The files refused for upload, each with its reason, and OK.
    Component {
        id: blockedFiles
        BlockedFilesDialog {
            description: root.viewModel.description
            items: root.viewModel.blockedFiles
            minDialogWidth: 360
            visibleScreenHeight: root.Screen.desktopAvailableHeight
            onAcknowledged: root.viewModel.answerDialog(true)
        }
    }
}
