import QtQuick
import Orvanta.Foundation
import Orvanta.Dialogs
import Orvanta.FileTransfer
import Orvanta.Update

// qmllint disable unqualified
// (The dialogs below are made by the Loader in this file's own context, where `root` is known.)

// The content of a request window (a non-modal question in a window of its own), with the properties and the
// `answered` signal of the shared request view: a permission request shows the permission alert of its kind, a
// certificate warning the certificate dialog, the removal of earlier copies its list of folders, an offer of
// files the download question with its table, refused uploads the blocked-files notice; the other kinds the
// shared request view.
Item {
    id: root

    // Already translated by the asker.
    property string description: ""
    // "YesNo", "CertWarning", "FileDownload", "BlockedFiles", "RemoveExistingApps" or "PermissionRequest".
    property string dialogKind: "YesNo"
    property bool defaultYes: true
    // The requestor's name ("Agent" when the request names nobody).
    property string userName: ""
    // DialogRules.AlertType of a permission request.
    property int alertType: DialogRules.Unknown
    // The folders of a "RemoveExistingApps" question.
    property var paths: []
    // The offered files of a "FileDownload" question ([{name, sizeText}]; undefined: no table).
    property var files: undefined
    // The refused files of a "BlockedFiles" notice ([{id, name, reason}]).
    property var blockedFiles: []

    signal answered(bool result, bool alwaysAllow)
    signal openAccessibilitySettings()

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    Loader {
        id: loader
        anchors.fill: parent
        focus: true
        sourceComponent: root.dialogKind === "PermissionRequest" ? permission
                       : root.dialogKind === "CertWarning" ? certificate
                       : root.dialogKind === "RemoveExistingApps" ? removal
                       : root.dialogKind === "FileDownload" ? fileDownload
                       : root.dialogKind === "BlockedFiles" ? blocked : shared
    }

    Component {
        id: permission
        PermissionAlertView {
            alertType: root.alertType
            userName: root.userName
            onAnswered: (allow, alwaysAllow) => root.answered(allow, alwaysAllow)
            onOpenAccessibilitySettings: root.openAccessibilitySettings()
        }
    }
    Component {
        id: certificate
        CertWarningView {
            message: root.description
            // The request window's certificate dialog carries "yes" as its default.
            defaultYes: true
            onAnswered: (proceed) => root.answered(proceed, false)
        }
    }
    Component {
        id: removal
        RemoveExistingAppsDialog {
            paths: root.paths
            message: root.description
            defaultYes: root.defaultYes
            onAnswered: (remove) => root.answered(remove, false)
        }
    }
    Component {
        id: fileDownload
        // A window of its own: the dialog's rounded, bordered frame.
        DialogBorder {
            FileDownloadView {
                description: root.description
                files: root.files
                minDialogWidth: 360
                // The dialog may take up to 90 % of the screen's height.
                visibleScreenHeight: root.Screen.desktopAvailableHeight
                onAnswered: (accepted, alwaysAllow) => root.answered(accepted, alwaysAllow)
            }
        }
    }
    Component {
        id: blocked
        BlockedFilesDialog {
            description: root.description
            items: root.blockedFiles
            minDialogWidth: 360
            visibleScreenHeight: root.Screen.desktopAvailableHeight
            onAcknowledged: root.answered(true, false)
        }
    }
    Component {
        id: shared
        RequestWindowView {
            description: root.description
            dialogKind: root.dialogKind
            defaultYes: root.defaultYes
            userName: root.userName
            onAnswered: (result, alwaysAllow) => root.answered(result, alwaysAllow)
        }
    }
}
