import QtQuick
import Orvanta.Foundation
import Orvanta.Tarsel

// The uninstall confirmation: on the window colour, the brand header (title, then the question) over the row
// of "Close" and "YES, Uninstall". Texts, sizes, styles and keys come from `UninstallRules`; the view only
// reports which button (or key) was used.
DialogBorder {
    id: root

    readonly property var layout: UninstallRules.confirmation()

    signal closeClicked()
    signal uninstallClicked()

    function choose(choice) {
        if (choice === UninstallRules.Uninstall)
            root.uninstallClicked()
        else if (choice === UninstallRules.Close)
            root.closeClicked()
    }

    Rectangle {
        id: content
        objectName: "confirmationContent"
        // The message wraps, so the least width is the width.
        width: root.layout.minWidth
        height: Math.max(root.layout.minHeight, stack.implicitHeight)
        color: OVTheme.colors.window
        focus: true
        Keys.onPressed: (event) => {
            const choice = UninstallRules.confirmationKey(event.key)
            if (choice === UninstallRules.None)
                return
            event.accepted = true
            root.choose(choice)
        }

        Column {
            id: stack
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            Rectangle {
                objectName: "brandHeader"
                width: parent.width
                height: header.implicitHeight
                color: OVTheme.colors.brand

                Column {
                    id: header
                    width: parent.width

                    Text {
                        objectName: "titleText"
                        width: parent.width
                        topPadding: root.layout.titleSpaceAbove
                        bottomPadding: root.layout.titleSpaceBelow
                        horizontalAlignment: Text.AlignHCenter
                        text: root.layout.title
                        color: OVTheme.colors.onBrand
                        font.pixelSize: root.layout.titleFontSize
                    }

                    Text {
                        objectName: "messageText"
                        width: parent.width
                        leftPadding: root.layout.defaultSpace
                        rightPadding: root.layout.defaultSpace
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: root.layout.message
                        color: OVTheme.colors.onBrand
                        font: FontScaleManager.font(FontScaleManager.Body)
                    }
                }
            }

            // The button row: "Close" at the left, the flexible space (never under the row's spacing), the
            // confirm button at the right, with the default space all round.
            Item {
                width: parent.width
                height: Math.max(closeButton.height, uninstallButton.height) + 2 * root.layout.defaultSpace

                StandardButton {
                    id: closeButton
                    readonly property var button: root.layout.buttons[0]
                    objectName: "closeButton"
                    x: root.layout.defaultSpace
                    anchors.verticalCenter: parent.verticalCenter
                    style: button.style
                    label: button.label
                    offeredWidth: button.offeredWidth
                    onClicked: root.choose(button.choice)
                }

                StandardButton {
                    id: uninstallButton
                    readonly property var button: root.layout.buttons[1]
                    objectName: "uninstallButton"
                    x: Math.max(closeButton.x + closeButton.width + root.layout.buttonSpacing,
                                parent.width - root.layout.defaultSpace - width)
                    anchors.verticalCenter: parent.verticalCenter
                    style: button.style
                    label: button.label
                    offeredWidth: button.offeredWidth
                    onClicked: root.choose(button.choice)
                }
            }
        }
    }
}
