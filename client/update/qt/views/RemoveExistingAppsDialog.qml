import QtQuick
import QtQuick.Controls
import Orvanta.Foundation
import Orvanta.Update

// qmllint disable unqualified
// (The rows and buttons are made by Repeaters in this file's own context, where `root` is known.)

// The question whether other installed copies of the client may be removed: on red, the warning symbol,
// the message and the numbered paths (each with a button that opens the folder holding it) scroll above the
// white area of Cancel (Escape) and Remove (Return). It answers `answered(true)` for Remove and
// `answered(false)` for Cancel and keeps no state; the application loop removes the copies.
Item {
    id: root

    property var paths: []
    property string message: ""
    // Copied from the request; nothing reads it: Return is Remove and Escape is Cancel in every case.
    property bool defaultYes: false
    property bool voiceOverEnabled: OVAccessibility.screenReaderEnabled
    property real minDialogWidth: 360
    // The visible height of the screen the dialog shows on; 0 when unknown.
    property real visibleScreenHeight: Screen.desktopAvailableHeight
    // Whether a reveal button opens the folder through the desktop (tests turn it off and watch `revealed`).
    property bool opensFolders: true
    readonly property var layout: UpdateRules.removalLayout()
    readonly property real maxHeight: UpdateRules.removalMaxHeight(visibleScreenHeight)

    signal answered(bool remove)
    // A reveal button was pressed: the folder that holds the copy.
    signal revealed(string folder)

    function reveal(index) {
        const folder = UpdateRules.revealFolder(root.paths[index])
        root.revealed(folder)
        if (root.opensFolders)
            UpdateRules.openFolder(folder)
    }

    implicitWidth: Math.max(minDialogWidth, layout.idealWidth)
    implicitHeight: Math.min(Math.max(layout.minHeight, list.contentHeight + buttonArea.height), maxHeight)

    Accessible.role: Accessible.Dialog
    Accessible.name: root.message

    Rectangle {
        objectName: "dialogBackground"
        anchors.fill: parent
        radius: root.layout.cornerRadius
        color: OVTheme.colors.red
        clip: true

        Flickable {
            id: list
            objectName: "scrollArea"
            width: parent.width
            height: parent.height - buttonArea.height
            contentWidth: width
            contentHeight: stack.implicitHeight + root.layout.listSpaceBelow
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
                active: true
            }

            Column {
                id: stack
                width: list.width
                spacing: root.layout.listSpacing

                Item {
                    width: parent.width
                    height: root.layout.iconSpaceAbove + root.layout.iconSize
                    Accessible.ignored: true

                    // The exclamation mark in a ring.
                    Rectangle {
                        objectName: "warningSymbol"
                        x: (parent.width - width) / 2
                        y: root.layout.iconSpaceAbove
                        width: root.layout.iconSize
                        height: root.layout.iconSize
                        radius: width / 2
                        color: "transparent"
                        border.width: 3
                        border.color: OVTheme.colors.onRed

                        Text {
                            anchors.centerIn: parent
                            text: "!"
                            color: OVTheme.colors.onRed
                            font.bold: true
                            font.pixelSize: parent.height * 0.62
                        }
                    }
                }

                Text {
                    objectName: "messageText"
                    width: parent.width
                    leftPadding: root.layout.sideMargin
                    rightPadding: root.layout.sideMargin
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: root.message
                    color: OVTheme.colors.onRed
                    font.family: FontScaleManager.font(FontScaleManager.Body).family
                    font.pointSize: FontScaleManager.font(FontScaleManager.Body).pointSize
                    font.weight: Font.Medium
                    activeFocusOnTab: root.voiceOverEnabled
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                Column {
                    objectName: "pathList"
                    width: parent.width

                    Repeater {
                        model: root.paths
                        delegate: Item {
                            id: pathRow
                            required property int index
                            required property string modelData
                            objectName: "pathRow" + index
                            width: parent.width
                            height: Math.max(pathText.implicitHeight, revealButton.height)

                            Text {
                                id: pathText
                                objectName: "pathText"
                                x: root.layout.sideMargin
                                width: parent.width - 2 * root.layout.sideMargin - revealButton.width - 8
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                textFormat: Text.PlainText
                                text: UpdateRules.removalRowText(pathRow.index, pathRow.modelData)
                                color: OVTheme.colors.onRed
                                font.family: FontScaleManager.font(FontScaleManager.Body).family
                                font.pointSize: FontScaleManager.font(FontScaleManager.Body).pointSize
                                font.weight: Font.Light
                                activeFocusOnTab: root.voiceOverEnabled
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }

                            // An arrow in a filled circle, without button chrome.
                            Rectangle {
                                id: revealButton
                                objectName: "revealButton"
                                x: pathText.x + pathText.width + 8
                                anchors.verticalCenter: parent.verticalCenter
                                width: root.layout.revealIconSize
                                height: root.layout.revealIconSize
                                radius: width / 2
                                color: OVTheme.colors.onRed

                                Text {
                                    anchors.centerIn: parent
                                    text: "\u2192"
                                    color: OVTheme.colors.red
                                    font.pixelSize: parent.height * 0.8
                                    font.bold: true
                                }

                                TapHandler {
                                    onTapped: root.reveal(pathRow.index)
                                }
                                HoverHandler {
                                    onHoveredChanged: hovered ? CursorStack.push() : CursorStack.pop()
                                }
                            }
                        }
                    }
                }
            }
        }

        // Cancel and Remove on white, the same in every palette.
        Rectangle {
            id: buttonArea
            objectName: "buttonArea"
            anchors.bottom: parent.bottom
            width: parent.width
            height: buttons.height + 2 * root.layout.buttonAreaVerticalMargin
            color: "white"

            Row {
                id: buttons
                anchors.centerIn: parent
                spacing: root.layout.buttonSpacing

                Repeater {
                    model: root.layout.buttons
                    delegate: RemovalButton {
                        required property var modelData
                        objectName: modelData.remove ? "removeButton" : "cancelButton"
                        button: modelData
                        layout: root.layout
                        onClicked: root.answered(modelData.remove)
                    }
                }
            }
        }
    }

    // The border: the rounded outline one point inside the edge.
    Rectangle {
        anchors.fill: parent
        anchors.margins: root.layout.borderInset
        radius: root.layout.cornerRadius
        color: "transparent"
        border.width: root.layout.borderWidth
        border.color: OVTheme.colors.windowBorder
    }
}
