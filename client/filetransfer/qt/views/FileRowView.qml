import QtQuick
import Orvanta.Foundation
import Orvanta.FileTransfer

// One entry of the transfer list: direction, name, a progress bar while bytes move, size, sender, a status
// text for failed and cancelled transfers, and the round buttons the entry's state allows. Every action
// goes through `viewModel` (the panel's FileTransferPanelModel) by row index.
Item {
    id: row

    property var viewModel: null
    property int index: 0
    // The row description of FileTransferPanelModel.files.
    property var file: ({})

    readonly property real fontScale: FontScaleManager.fontScale
    readonly property bool screenReaderOn: OVAccessibility.screenReaderEnabled
    readonly property real headlineSize: FontScaleManager.standardFont(FontScaleManager.Headline).pointSize * row.fontScale
    readonly property real footnoteSize: FontScaleManager.standardFont(FontScaleManager.Footnote).pointSize * row.fontScale

    function press(kind) {
        if (!row.viewModel)
            return
        if (kind === "startDownload")
            row.viewModel.downloadFile(row.index)
        else if (kind === "startUpload")
            row.viewModel.retryUpload(row.index)
        else if (kind === "cancel")
            row.viewModel.cancelFileTransfer(row.index)
        else if (kind === "reveal")
            row.viewModel.reveal(row.index)
        else if (kind === "open")
            row.viewModel.open(row.index)
    }

    height: FileTransferRules.rowHeight(row.fontScale)

    Row {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        Item {
            width: 30
            height: 30
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
            Image {
                anchors.centerIn: parent
                height: 20
                width: 20
                sourceSize.width: 40
                sourceSize.height: 40
                fillMode: Image.PreserveAspectFit
                source: ControlRules.glyphSource(row.file.isDownload ? "arrow.down.to.line" : "arrow.up.to.line",
                                                 OVTheme.colors.onWindow)
            }
        }

        // The name at the top and the details at the foot of the row's height less 6 above and below (the
        // row's margins of 10 left the two lines no room between them for the bar).
        Item {
            id: textArea
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 40 - actions.width - 20
            height: row.height - 12

            Column {
                id: textColumn
                anchors.fill: parent

                Text {
                    id: nameLine
                    objectName: "fileName"
                    width: parent.width
                    text: row.file.name || ""
                    textFormat: Text.PlainText
                    font.pointSize: row.headlineSize
                    font.weight: Font.DemiBold
                    color: OVTheme.colors.onWindow
                    elide: Text.ElideRight
                    activeFocusOnTab: row.screenReaderOn
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.file.name || ""
                }

                // The room the two lines leave.
                Item {
                    width: parent.width
                    height: Math.max(0, textColumn.height - nameLine.height - detail.height)
                }

                Row {
                    id: detail
                    width: parent.width
                    spacing: 4 * row.fontScale

                    Text {
                        objectName: "fileSize"
                        visible: row.file.sizeKnown === true
                        width: visible ? FileTransferRules.sizeBoxWidth(row.fontScale) : 0
                        text: row.file.sizeText || ""
                        font.pointSize: row.footnoteSize
                        font.weight: Font.DemiBold
                        color: "#8E8E93"
                        elide: Text.ElideRight
                        activeFocusOnTab: row.screenReaderOn && visible
                        Accessible.role: Accessible.StaticText
                        Accessible.name: row.file.sizeAccessible || ""
                    }
                    Text {
                        id: sender
                        objectName: "fileSender"
                        // The sender's name keeps its room and a status too long for the rest gives way, down
                        // to half the line; a failure's reason is what the person needs, so then the name gives
                        // way (never below nothing, or it would run under the status).
                        width: Math.min(implicitWidth,
                                        Math.max(row.file.statusDanger ? 0 : (detail.width - x) / 2,
                                                 detail.width - x - status.implicitWidth - detail.spacing))
                        text: row.file.sender || ""
                        textFormat: Text.PlainText
                        font.pointSize: row.footnoteSize
                        font.weight: Font.DemiBold
                        color: OVTheme.colors.onWindow
                        elide: Text.ElideRight
                        activeFocusOnTab: row.screenReaderOn
                        Accessible.role: Accessible.StaticText
                        Accessible.name: sender.text
                    }
                    Text {
                        id: status
                        objectName: "fileStatus"
                        width: Math.max(0, detail.width - x)
                        horizontalAlignment: Text.AlignRight
                        text: row.file.statusText || ""
                        textFormat: Text.PlainText
                        font.pointSize: row.footnoteSize
                        font.weight: Font.DemiBold
                        color: row.file.statusDanger ? OVTheme.colors.onWindowDanger : "black"
                        elide: Text.ElideRight
                        activeFocusOnTab: row.screenReaderOn && text.length > 0
                        Accessible.role: Accessible.StaticText
                        Accessible.name: status.text
                    }
                }
            }

            // Halfway between the name and the details, clear of both.
            Item {
                id: progressBar
                objectName: "progressBar"
                // The share done; a change glides, the first value and a new width do not.
                property real shown: Math.max(0, row.file.progress)
                Behavior on shown { NumberAnimation { duration: 200; easing.type: Easing.Linear } }
                visible: row.file.progress >= 0
                y: Math.round((nameLine.y + nameLine.height + detail.y - height) / 2)
                width: parent.width
                height: 4
                Rectangle {
                    anchors.fill: parent
                    radius: 2
                    color: OVTheme.colors.onWindowGrayIcon
                }
                Rectangle {
                    objectName: "progressFill"
                    height: 4
                    radius: 2
                    width: parent.width * progressBar.shown
                    color: OVTheme.colors.accent
                }
            }
        }

        Row {
            id: actions
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Repeater {
                model: row.file.buttons || []
                // The buttons reach the row by its id; this linter cannot follow that.
                // qmllint disable unqualified
                delegate: HoverEffectButton {
                    id: actionButton
                    required property var modelData
                    objectName: "fileButton_" + actionButton.modelData.kind
                    systemImage: actionButton.modelData.symbol
                    focusTooltip: actionButton.modelData.tooltip
                    accessibleName: actionButton.modelData.label
                    accessibleHint: actionButton.modelData.hint
                    onClicked: row.press(actionButton.modelData.kind)
                }
                // qmllint enable unqualified
            }
        }
    }
}
