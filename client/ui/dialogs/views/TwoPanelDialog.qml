import QtQuick
import Orvanta.Foundation

// The frame of the small dialogs: an upper panel in `brand` with a symbol above the message, and a lower
// panel in `window` (its height a share of the dialog's) that holds the controls. A non-modal dialog's window
// can be dragged by either panel. A message longer than the upper panel of the usual 270 points holds makes
// the dialog taller, so that no line is cut (a translation may run longer than the English).
Item {
    id: root

    property string message: ""
    property string symbol: "questionmark.circle.fill"
    property color foreground: OVTheme.colors.onBrand
    property bool messageIsHeading: true
    property bool nonModal: false
    // The lower panel's share of the dialog's height.
    property real lowerShare: 0.4
    readonly property real lowerHeight: height * lowerShare
    // While a screen reader runs the message takes keyboard focus.
    property bool screenReaderOn: OVAccessibility.screenReaderEnabled
    default property alias controls: lowerContent.data

    implicitWidth: 360
    implicitHeight: Math.max(270, Math.ceil((messageColumn.implicitHeight + 2 * 16) / (1 - root.lowerShare)))

    Rectangle {
        id: upper
        objectName: "upperPanel"
        width: parent.width
        height: parent.height - root.lowerHeight
        color: OVTheme.colors.brand

        DraggableArea {
            anchors.fill: parent
            enabled: root.nonModal
            overlay: false
        }

        Column {
            id: messageColumn

            anchors.centerIn: parent
            // Before the dialog has its width, the message is measured at the width it will have.
            width: (root.width > 0 ? root.width : root.implicitWidth) - 32
            spacing: 20

            SymbolGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 75
                height: 75
                name: root.symbol
                color: root.foreground
                cutColor: OVTheme.colors.brand
            }

            Text {
                objectName: "message"
                width: parent.width
                text: root.message
                color: root.foreground
                font.pixelSize: 13
                font.weight: Font.Medium
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                activeFocusOnTab: root.screenReaderOn
                Accessible.role: root.messageIsHeading ? Accessible.Heading : Accessible.StaticText
                Accessible.name: root.message
            }
        }
    }

    Rectangle {
        objectName: "lowerPanel"
        y: upper.height
        width: parent.width
        height: root.lowerHeight
        color: OVTheme.colors.window

        DraggableArea {
            anchors.fill: parent
            enabled: root.nonModal
            overlay: false
        }

        Item {
            id: lowerContent
            anchors.fill: parent
        }
    }
}
