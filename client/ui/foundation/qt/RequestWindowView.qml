import QtQuick
import Orvanta.Foundation

// The content of a request window: one pending question with its two answers. Return gives the question's
// default answer, Escape refuses. `answered` carries the answer (and, for permissions and downloads, whether
// to allow from now on).
Rectangle {
    id: root

    // Already translated by the asker.
    property string description: ""
    // "YesNo", "CertWarning", "FileDownload", "BlockedFiles", "RemoveExistingApps" or "PermissionRequest".
    property string dialogKind: "YesNo"
    property bool defaultYes: true
    property string userName: ""
    property string yesLabel: qsTrId("ButtonYes")
    property string noLabel: qsTrId("ButtonNo")
    property string okLabel: qsTrId("ButtonOk")

    readonly property bool acknowledgeOnly: dialogKind === "BlockedFiles"

    signal answered(bool result, bool alwaysAllow)

    // The texts above the answers, with the margins: a long question makes its window taller rather than run
    // under the buttons.
    implicitHeight: texts.implicitHeight + answers.height + 24 * 2 + 16

    color: OVTheme.colors.window
    border.width: OVTheme.isHighContrast ? 3 : 1
    border.color: OVTheme.isHighContrast ? OVTheme.colors.brand : OVTheme.colors.windowBorder
    focus: true

    Keys.onReturnPressed: root.answered(root.acknowledgeOnly ? true : root.defaultYes, false)
    Keys.onEnterPressed: root.answered(root.acknowledgeOnly ? true : root.defaultYes, false)
    Keys.onEscapePressed: root.answered(false, false)

    Accessible.role: Accessible.Dialog
    Accessible.name: root.description

    Column {
        id: texts
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            width: parent.width
            text: root.userName !== "" ? root.userName : ""
            visible: text !== ""
            color: OVTheme.colors.onWindowGray
            font.pixelSize: 13
        }

        Text {
            objectName: "questionText"
            width: parent.width
            text: root.description
            color: OVTheme.colors.onWindow
            wrapMode: Text.WordWrap
            font.pixelSize: 15
            font.bold: true
            Accessible.role: Accessible.Heading
        }
    }

    Row {
        id: answers
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        spacing: 12

        StandardButton {
            objectName: "noButton"
            visible: !root.acknowledgeOnly
            style: root.defaultYes ? ControlRules.Secondary : ControlRules.Primary
            label: root.noLabel
            onClicked: root.answered(false, false)
        }
        StandardButton {
            objectName: "yesButton"
            style: root.defaultYes || root.acknowledgeOnly ? ControlRules.Primary : ControlRules.Secondary
            label: root.acknowledgeOnly ? root.okLabel : root.yesLabel
            onClicked: root.answered(true, false)
        }
    }
}
