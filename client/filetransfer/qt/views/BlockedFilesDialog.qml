import QtQuick
import QtQuick.Controls
import Orvanta.Foundation
import Orvanta.FileTransfer

// The notice of files refused for upload: `description` as title, a table of `items` ([{id, name, reason}],
// the reason already written out) and OK, which emits `acknowledged` (Return too). The texts take the
// palette's colour on `window`, the body's background, so they stay readable in every palette.
Rectangle {
    id: root

    property string description: ""
    property var items: []
    property real minDialogWidth: 360
    property real visibleScreenHeight: 0

    signal acknowledged()

    readonly property bool screenReaderOn: OVAccessibility.screenReaderEnabled
    readonly property real maxBodyHeight: FileTransferRules.dialogMaxHeight(root.visibleScreenHeight)

    implicitWidth: 480
    implicitHeight: Math.max(360, Math.min(body.implicitHeight, root.maxBodyHeight))
    color: OVTheme.colors.brand
    radius: 13
    clip: true

    Rectangle {
        id: body
        anchors.fill: parent
        color: OVTheme.colors.window
        implicitHeight: titleColumn.implicitHeight + okRow.height + 60

        Flickable {
            id: outer
            x: 40
            y: 20
            width: parent.width - 80
            height: parent.height - 40 - okRow.height - 20
            contentHeight: titleColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            Column {
                id: titleColumn
                width: outer.width

                Item { width: 1; height: 30 }
                Text {
                    objectName: "blockedTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: root.description
                    textFormat: Text.PlainText
                    font.pointSize: 22
                    font.weight: Font.DemiBold
                    color: OVTheme.colors.onWindow
                    activeFocusOnTab: root.screenReaderOn
                }
                Item { width: 1; height: 20 }
                ListView {
                    id: table
                    objectName: "blockedTable"
                    x: 16
                    width: parent.width - 32
                    height: Math.min(300, contentHeight + (headerItem ? headerItem.height : 0))
                    clip: true
                    interactive: height >= 300
                    spacing: 2
                    model: root.items
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                    // Header and rows take the table's width by its id; this linter cannot follow that.
                    // qmllint disable unqualified
                    header: Column {
                        width: table.width
                        Row {
                            spacing: 4
                            Text { width: table.width / 2 - 2; text: qsTrId("FileNameHeader"); color: OVTheme.colors.onWindow }
                            Text { width: table.width / 2 - 2; text: qsTrId("ReasonHeader"); color: OVTheme.colors.onWindow }
                        }
                        Rectangle { width: table.width; height: 1; color: OVTheme.colors.onWindow }
                    }
                    delegate: Row {
                        id: blockedLine
                        required property var modelData
                        spacing: 4
                        Text {
                            width: table.width / 2 - 2
                            rightPadding: 4
                            text: blockedLine.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pointSize: FontScaleManager.standardFont(FontScaleManager.Subheadline).pointSize
                            color: OVTheme.colors.onWindow
                            activeFocusOnTab: root.screenReaderOn
                        }
                        Text {
                            width: table.width / 2 - 2
                            text: blockedLine.modelData.reason
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font.pointSize: FontScaleManager.standardFont(FontScaleManager.Subheadline).pointSize
                            color: OVTheme.colors.onWindow
                            activeFocusOnTab: root.screenReaderOn
                        }
                    }
                }
                // qmllint enable unqualified
                Item { width: 1; height: 20 }
            }
        }

        Item {
            id: okRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            height: okButton.height

            StandardButton {
                id: okButton
                objectName: "blockedOkButton"
                anchors.horizontalCenter: parent.horizontalCenter
                style: ControlRules.Primary
                label: qsTrId("ButtonOk")
                offeredWidth: 120
                keyboardShortcut: "Return"
                Accessible.description: qsTrId("OkButtonHint")
                onClicked: root.acknowledged()
            }
        }
    }

    // Clips the dialog to its rounded corners: what lies outside them takes the colour of the window behind.
    RoundedCornerShape {
        anchors.fill: parent
        radius: 13
        inverted: true
        color: root.Window.window ? root.Window.window.color : "transparent"
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: 13
        color: "transparent"
        border.width: 2
        border.color: OVTheme.colors.windowBorder
    }
}
