import QtQuick
import QtQuick.Controls
import Orvanta.Foundation
import Orvanta.FileTransfer

// The question shown when the technician offers files: heading, download icon, `description` (who offers
// them), the table of `files` ([{name, sizeText}]; absent: no table), a checkbox to allow later offers of
// the session without asking, and Cancel and Accept. Each button emits `answered` once with the checkbox's
// state; the host closes the dialog.
Rectangle {
    id: root

    property string description: ""
    property var files: undefined
    property real minDialogWidth: 360
    property real visibleScreenHeight: 0
    property bool alwaysAllow: false

    signal answered(bool accepted, bool alwaysAllow)

    readonly property bool hasFiles: Array.isArray(root.files)
    readonly property bool screenReaderOn: OVAccessibility.screenReaderEnabled

    implicitWidth: 480
    implicitHeight: Math.min(upper.implicitHeight + lower.implicitHeight,
                             FileTransferRules.dialogMaxHeight(root.visibleScreenHeight))
    color: OVTheme.colors.brand
    radius: 13
    clip: true

    Flickable {
        id: upper
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: lower.top
        contentHeight: column.implicitHeight
        implicitHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: upper.width

            Item { width: 1; height: 30 }
            Text {
                objectName: "downloadHeading"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTrId("FileTransferRequested")
                font.pointSize: 22
                font.weight: Font.DemiBold
                color: OVTheme.colors.onNewBrand
                activeFocusOnTab: root.screenReaderOn
            }
            Item { width: 1; height: 20 }
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 30
                height: 30
                sourceSize.width: 60
                sourceSize.height: 60
                source: ControlRules.glyphSource("arrow.down", OVTheme.colors.onNewBrand)
                Accessible.ignored: true
            }
            Item { width: 1; height: 20 }
            Text {
                x: 30
                width: parent.width - 60
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: root.description
                textFormat: Text.PlainText
                font.weight: Font.Medium
                color: OVTheme.colors.onNewBrand
            }
            Item { width: 1; height: 20 }
            ListView {
                id: table
                objectName: "downloadTable"
                visible: root.hasFiles
                x: 30
                width: parent.width - 60
                height: root.hasFiles
                        ? Math.min(FileTransferRules.tableMaxHeight(),
                                   Math.max(FileTransferRules.tableMinHeight(root.files.length),
                                            headerItem ? headerItem.height + contentHeight : 0))
                        : 0
                clip: true
                interactive: contentHeight + (headerItem ? headerItem.height : 0) > height
                model: root.hasFiles ? root.files : []
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                // Header and rows take the table's width by its id; this linter cannot follow that.
                // qmllint disable unqualified
                header: Row {
                    width: table.width
                    Text {
                        width: parent.width - 80
                        leftPadding: 8
                        topPadding: 6
                        bottomPadding: 6
                        text: qsTrId("FileNameHeader")
                        font.pointSize: 14
                        font.weight: Font.DemiBold
                        color: OVTheme.colors.onNewBrand
                    }
                    Text {
                        width: 80
                        rightPadding: 8
                        topPadding: 6
                        bottomPadding: 6
                        horizontalAlignment: Text.AlignRight
                        text: qsTrId("FileSizeHeader")
                        font.pointSize: 14
                        font.weight: Font.DemiBold
                        color: OVTheme.colors.onNewBrand
                    }
                }
                delegate: Row {
                    id: fileLine
                    required property var modelData
                    width: table.width
                    Text {
                        width: parent.width - 80
                        padding: 4
                        topPadding: 2
                        bottomPadding: 2
                        text: fileLine.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        color: OVTheme.colors.onNewBrand
                    }
                    Text {
                        width: 80
                        padding: 4
                        topPadding: 2
                        bottomPadding: 2
                        horizontalAlignment: Text.AlignRight
                        text: fileLine.modelData.sizeText
                        elide: Text.ElideMiddle
                        color: OVTheme.colors.onNewBrand
                    }
                }
            }
            // qmllint enable unqualified
            Item { width: 1; height: 20 }
        }
    }

    Rectangle {
        id: lower
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        implicitHeight: lowerColumn.implicitHeight + 40
        height: implicitHeight
        color: OVTheme.colors.window

        Column {
            id: lowerColumn
            x: 40
            y: 20
            width: parent.width - 80
            spacing: 20

            CheckboxToggle {
                objectName: "alwaysAllowToggle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTrId("AllowForFutureDownloadRequests")
                textColor: OVTheme.colors.onWindow
                checked: root.alwaysAllow
                onToggled: root.alwaysAllow = checked
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 50
                StandardButton {
                    objectName: "downloadCancelButton"
                    style: ControlRules.Secondary
                    label: qsTrId("ButtonCancel")
                    offeredWidth: 120
                    Accessible.description: qsTrId("CancelFileTransferHint")
                    onClicked: root.answered(false, root.alwaysAllow)
                }
                StandardButton {
                    objectName: "downloadAcceptButton"
                    style: ControlRules.Primary
                    label: qsTrId("ButtonAccept")
                    offeredWidth: 120
                    keyboardShortcut: "Return"
                    Accessible.description: qsTrId("AcceptFileTransferHint")
                    onClicked: root.answered(true, root.alwaysAllow)
                }
            }
            Item { width: 1; height: 2 }
        }
    }

    // Clips the dialog to its rounded corners: what lies outside them takes the colour of the window behind.
    RoundedCornerShape {
        anchors.fill: parent
        radius: 13
        inverted: true
        color: root.Window.window ? root.Window.window.color : "transparent"
    }

    // Not under high contrast.
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        visible: !OVTheme.isHighContrast
        radius: 13
        color: "transparent"
        border.width: 2
        border.color: OVTheme.colors.windowBorder
    }
}
