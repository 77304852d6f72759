import QtQuick

// A round symbol drawn in one colour: "questionmark.circle.fill", "info.circle.fill", "multiply.circle",
// "exclamationmark.circle". Filled symbols punch their mark out of a disc; the others draw a ring.
Item {
    id: root

    property string name: "info.circle.fill"
    property color color: "white"
    // The colour the mark of a filled symbol is cut in (the background it sits on).
    property color cutColor: "transparent"

    readonly property bool filled: name.endsWith(".fill")
    readonly property string mark: name.startsWith("questionmark") ? "?"
                                 : name.startsWith("multiply") ? "\u00d7"
                                 : name.startsWith("exclamationmark") ? "!" : "i"

    implicitWidth: 75
    implicitHeight: 75
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.filled ? root.color : "transparent"
        border.width: root.filled ? 0 : Math.max(2, width / 14)
        border.color: root.color
    }

    Text {
        anchors.centerIn: parent
        text: root.mark
        color: root.filled ? root.cutColor : root.color
        font.pixelSize: root.height * 0.62
        font.bold: true
    }
}
