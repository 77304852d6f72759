import QtQuick
import QtQuick.Controls
import Orvanta.Foundation
import Orvanta.Chat

// One message of the transcript. The user's own messages sit on the left after a person icon, name before
// time; a technician's on the right before the logo, time before name. The bubble squares its top corner on
// the sender's side and carries the message's context menu (copy, open its links).
Item {
    id: row

    // {user, message, time, fromUser, accessibleLabel}
    property var entry: ({})
    property int position: 0
    property bool keyboardFocused: false

    signal tapped(int position)

    // The bubble's menu, built as it opens (the clipboard may have changed since the last time).
    function showMenu(selection) {
        while (menu.count > 0)
            menu.takeItem(0).destroy()
        const items = ChatRules.contextMenu(row.entry.message || "", selection)
        for (let i = 0; i < items.length; ++i) {
            const item = items[i]
            if (item.kind === "separator") {
                menu.addItem(separatorComponent.createObject(null))
                continue
            }
            menu.addItem(menuItemComponent.createObject(null, { text: item.label, kind: item.kind, url: item.url,
                                                                message: row.entry.message || "" }))
        }
        menu.popup()
    }

    readonly property bool fromUser: row.entry.fromUser === true
    readonly property real scale_: FontScaleManager.fontScale
    readonly property real captionSize: FontScaleManager.standardFont(FontScaleManager.Caption).pointSize * row.scale_
    readonly property real bodySize: FontScaleManager.standardFont(FontScaleManager.Body).pointSize * row.scale_
    readonly property real iconSize: (row.fromUser ? 30 : 40) * row.scale_

    implicitHeight: Math.max(content.implicitHeight, row.iconSize)

    Accessible.role: Accessible.StaticText
    Accessible.name: row.entry.accessibleLabel || ""
    Accessible.focusable: true

    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        visible: row.keyboardFocused
        color: "transparent"
        border.width: 2
        border.color: OVTheme.colors.accent
        radius: 4
    }

    // The person icon (user) or the logo avatar (technician).
    Item {
        id: icon
        x: row.fromUser ? 0 : row.width - width
        width: row.iconSize
        height: row.iconSize
        Accessible.ignored: true

        Image {
            anchors.fill: parent
            visible: row.fromUser
            sourceSize.width: 64
            sourceSize.height: 64
            source: row.fromUser ? ControlRules.glyphSource("person.fill", OVTheme.colors.chatUserIcon) : ""
        }
        Rectangle {
            anchors.fill: parent
            visible: !row.fromUser
            radius: width / 2
            color: OVTheme.colors.buttonSecondary
            Image {
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                source: row.fromUser ? "" : OVTheme.logo
            }
        }
    }

    Column {
        id: content
        x: row.fromUser ? icon.width + 8 : 0
        width: row.width - icon.width - 8
        spacing: 2

        Row {
            anchors.left: row.fromUser ? parent.left : undefined
            anchors.right: row.fromUser ? undefined : parent.right
            spacing: 8
            layoutDirection: row.fromUser ? Qt.LeftToRight : Qt.RightToLeft
            Accessible.ignored: true

            Text {
                objectName: "chatName"
                text: row.entry.user || ""
                font.pointSize: row.captionSize
                font.weight: Font.Bold
                color: OVTheme.colors.chatName
            }
            Text {
                objectName: "chatTime"
                text: row.entry.time || ""
                font.pointSize: row.captionSize
                color: OVTheme.colors.chatTime
            }
        }

        Item {
            id: bubble
            anchors.left: row.fromUser ? parent.left : undefined
            anchors.right: row.fromUser ? undefined : parent.right
            width: Math.min(content.width, bubbleText.implicitWidth + 12)
            height: bubbleText.implicitHeight + 12

            // The fills are crosswise to the role names: the user's bubble takes the agent bubble colour.
            RoundedCornerShape {
                anchors.fill: parent
                radius: 10
                corners: ChatRules.bubbleCorners(row.fromUser)
                color: row.fromUser ? OVTheme.colors.chatAgentBubble : OVTheme.colors.chatUserBubble
            }

            TextEdit {
                id: bubbleText
                objectName: "chatBubbleText"
                x: 6
                y: 6
                width: Math.min(implicitWidth, content.width - 12)
                readOnly: true
                selectByMouse: true
                activeFocusOnTab: false
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.RichText
                horizontalAlignment: row.fromUser ? TextEdit.AlignLeft : TextEdit.AlignRight
                font.pointSize: row.bodySize
                color: row.fromUser ? OVTheme.colors.onChatUserBubble : OVTheme.colors.onChatAgentBubble
                text: ChatRules.tokenText(row.entry.message || "",
                                          row.fromUser ? OVTheme.colors.chatUserHyperlink
                                                       : OVTheme.colors.chatAgentHyperlink)
                Accessible.ignored: true
            }

            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: row.showMenu(bubbleText.selectedText)
            }
        }
    }

    Menu {
        id: menu
        objectName: "chatContextMenu"
    }

    Component {
        id: separatorComponent
        MenuSeparator {}
    }

    Component {
        id: menuItemComponent
        MenuItem {
            id: menuItem
            property string kind: ""
            property string url: ""
            property string message: ""
            onTriggered: {
                if (menuItem.kind === "copy")
                    ChatRules.copyText(menuItem.message)
                else if (menuItem.kind === "openLink")
                    ChatRules.openLink(menuItem.url)
            }
        }
    }

    TapHandler {
        acceptedButtons: Qt.LeftButton
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        gesturePolicy: TapHandler.DragThreshold
        onTapped: row.tapped(row.position)
    }
}
