import QtQuick
import Orvanta.Foundation
import Orvanta.Update

// qmllint disable unqualified
// (The buttons are made by Repeaters in this file's own context, where `root` is known.)

// The content of the update window for one step of an update: the title and the label centred on the brand
// colour and, in the states that have one, the row of buttons at the bottom on the window colour. Sizes,
// colours and buttons come from `UpdateRules`; the view keeps no state and only reports which button was
// pressed (`pressed(role)`, role "skip", "later", "install", "close" or "ok"). Return and Escape press nothing.
Item {
    id: root

    property string title: ""
    property string label: ""
    property int updaterState: UpdateRules.Error
    readonly property var layout: UpdateRules.layout(updaterState)
    // The view toolkit's default margin and spacing.
    readonly property real defaultSpace: 16

    signal pressed(string role)

    implicitWidth: layout.minWidth
    implicitHeight: Math.max(layout.minHeight, header.contentHeight + row.height)

    // Buttons up to the one with the flexible space after it stand at the left, the others at the right; a
    // row without such a space is centred.
    readonly property int splitAt: {
        const buttons = root.layout.buttons
        for (let i = 0; i < buttons.length; ++i) {
            if (buttons[i].spaceAfter)
                return i + 1
        }
        return 0
    }

    RoundedCornerShape {
        objectName: "background"
        anchors.fill: parent
        radius: root.layout.cornerRadius
        corners: 15
        color: root.layout.background === "brand" ? OVTheme.colors.brand : OVTheme.colors.window
    }

    // The header: the two texts on the brand colour; with a button row it takes all the height the row leaves
    // and its texts stand at its top, else they stand in the middle of the view.
    RoundedCornerShape {
        id: header
        objectName: "header"
        readonly property real contentHeight: texts.implicitHeight
        width: parent.width
        height: parent.height - row.height
        radius: root.layout.cornerRadius
        // The lower corners are square where the button row follows.
        corners: root.layout.buttonRow ? 3 : 15
        color: OVTheme.colors.brand

        Column {
            id: texts
            width: parent.width
            y: root.layout.headerSpacer ? 0 : Math.max(0, (parent.height - implicitHeight) / 2)

            Text {
                objectName: "titleText"
                width: parent.width
                topPadding: root.layout.titleSpaceAbove
                bottomPadding: root.layout.titleSpaceBelow
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: root.title
                color: OVTheme.colors.onBrand
                font.pixelSize: root.layout.titleFontSize
            }

            Text {
                objectName: "labelText"
                width: parent.width
                leftPadding: root.defaultSpace
                rightPadding: root.defaultSpace
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: root.label
                color: OVTheme.colors.onBrand
                font: FontScaleManager.font(FontScaleManager.Body)
            }
        }
    }

    Item {
        id: row
        objectName: "buttonRow"
        visible: root.layout.buttonRow
        width: parent.width
        height: visible ? root.layout.buttonHeight + 2 * root.defaultSpace : 0
        anchors.bottom: parent.bottom

        Row {
            objectName: "leadingButtons"
            x: root.splitAt > 0 ? root.defaultSpace : (parent.width - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            spacing: root.layout.buttonSpacing

            Repeater {
                model: root.splitAt > 0 ? root.layout.buttons.slice(0, root.splitAt) : root.layout.buttons
                delegate: UpdateButton {
                    required property var modelData
                    objectName: modelData.role + "Button"
                    style: modelData.style
                    label: qsTrId(modelData.key)
                    labelWidth: modelData.labelWidth
                    onClicked: root.pressed(modelData.role)
                }
            }
        }

        Row {
            objectName: "trailingButtons"
            x: parent.width - root.defaultSpace - width
            anchors.verticalCenter: parent.verticalCenter
            spacing: root.layout.buttonSpacing

            Repeater {
                model: root.splitAt > 0 ? root.layout.buttons.slice(root.splitAt) : []
                delegate: UpdateButton {
                    required property var modelData
                    objectName: modelData.role + "Button"
                    style: modelData.style
                    label: qsTrId(modelData.key)
                    labelWidth: modelData.labelWidth
                    onClicked: root.pressed(modelData.role)
                }
            }
        }
    }

    // The border: the same rounded outline, one point inside the edge.
    Rectangle {
        objectName: "border"
        anchors.fill: parent
        anchors.margins: root.layout.borderInset
        radius: root.layout.cornerRadius
        color: "transparent"
        border.width: root.layout.borderWidth
        border.color: OVTheme.colors.windowBorder
    }
}
