import QtQuick
import Orvanta.Foundation

// The frame both diagnostic-agent banners share: an icon, a text and an action button in a bordered,
// rounded box. `triggered` is the button's action.
Item {
    id: root

    property string symbol: ""
    property string textKey: ""
    property string buttonKey: ""
    property string buttonHintKey: ""

    signal triggered()

    readonly property bool buttonHovered: buttonHover.hovered

    implicitHeight: box.height + 8
    implicitWidth: 400

    Item {
        id: box
        x: 8
        y: 8
        width: root.width - 16
        height: Math.max(text.implicitHeight, button.height) + 20

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: OVTheme.colors.window
            border.width: 1
            border.color: OVTheme.colors.windowBorder
        }

        Row {
            id: row
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                sourceSize.width: 36
                sourceSize.height: 36
                source: ControlRules.glyphSource(root.symbol, OVTheme.colors.brand)
                Accessible.ignored: true
            }

            Text {
                id: text
                objectName: "bannerText"
                anchors.verticalCenter: parent.verticalCenter
                width: box.width - 28 - 18 - 24 - 8 - button.width
                text: qsTrId(root.textKey)
                wrapMode: Text.WordWrap
                font.pixelSize: 13
                font.weight: Font.Medium
                color: OVTheme.colors.onWindow
                Accessible.role: Accessible.StaticText
                Accessible.name: text.text
            }
        }

        Item {
            id: button
            objectName: "bannerButton"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: buttonText.implicitWidth + 24
            height: buttonText.implicitHeight + 12
            activeFocusOnTab: true
            Keys.onSpacePressed: root.triggered()

            Accessible.role: Accessible.Button
            Accessible.name: qsTrId(root.buttonKey)
            Accessible.description: qsTrId(root.buttonHintKey)
            Accessible.onPressAction: root.triggered()

            RoundedCornerShape {
                anchors.fill: parent
                radius: OVTheme.isHighContrast ? 0 : 6
                corners: 15
                color: root.buttonHovered ? OVTheme.colors.buttonPrimaryHover : OVTheme.colors.buttonPrimary
            }
            Rectangle {
                anchors.fill: parent
                visible: OVTheme.isHighContrast
                color: "transparent"
                border.width: 1
                border.color: root.buttonHovered ? OVTheme.colors.buttonPrimaryHoverBorder
                                                 : OVTheme.colors.buttonPrimaryBorder
            }
            Text {
                id: buttonText
                anchors.centerIn: parent
                text: qsTrId(root.buttonKey)
                font.pixelSize: 13
                font.weight: Font.Medium
                color: root.buttonHovered ? OVTheme.colors.onButtonPrimaryHover : OVTheme.colors.onButtonPrimary
                Accessible.ignored: true
            }
            TapHandler {
                onTapped: root.triggered()
            }
            HoverHandler {
                id: buttonHover
                onHoveredChanged: hovered ? CursorStack.push() : CursorStack.pop()
            }
        }
    }
}
