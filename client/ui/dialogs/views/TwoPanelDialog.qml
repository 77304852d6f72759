import QtQuick
import Orvanta.Foundation

// The frame of the small dialogs: an upper panel in `brand` with a symbol above the message, and a lower
// panel in `window` (its height a share of the dialog's) that holds the controls. A non-modal dialog's window
// can be dragged by either panel.
Item {
    id: root

    property string message: ""
    property string symbol: "questionmark.circle.fill"
    property color foreground: OVTheme.colors.onBrand
    property bool messageIsHeading: true
    property bool nonModal: false
    property real lowerHeight: height * 0.4
    // While a screen reader runs the message takes keyboard focus.
    property bool screenReaderOn: OVAccessibility.screenReaderEnabled
    default property alias controls: lowerContent.data

    implicitWidth: 360
    implicitHeight: 270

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
            anchors.centerIn: parent
            width: parent.width - 32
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
