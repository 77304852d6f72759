import QtQuick
import Orvanta.Foundation

// Wraps a view and shows `tip` beside it, on the side of `attachmentAnchor`, once the pointer has rested
// on it for 0.7 seconds; while the pointer is over it, `hoverCursor` (a Qt.CursorShape; -1 for none) is
// pushed on the cursor stack. Under a screen reader it shows nothing and leaves the cursor alone.
Item {
    id: root

    default property alias content: holder.data
    property string tip: ""
    property point attachmentAnchor: Qt.point(0.5, 1)
    property int hoverCursor: -1
    property bool showTooltip: false
    readonly property bool waiting: showTimer.running
    readonly property bool screenReaderOn: OVAccessibility.screenReaderEnabled

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    function pointerEntered() {
        showTimer.restart()
        if (root.hoverCursor >= 0)
            CursorStack.push(root.hoverCursor)
    }

    function pointerLeft() {
        showTimer.stop()
        root.showTooltip = false
        if (root.hoverCursor >= 0)
            CursorStack.pop()
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    Timer {
        id: showTimer
        interval: 700
        onTriggered: root.showTooltip = true
    }

    HoverHandler {
        enabled: !root.screenReaderOn
        onHoveredChanged: hovered ? root.pointerEntered() : root.pointerLeft()
    }

    TooltipBubble {
        id: bubble

        readonly property point origin: ControlRules.tipOrigin(root.attachmentAnchor, root.width, root.height,
                                                               bubble.width, bubble.height)

        objectName: "hoverTip"
        visible: root.showTooltip && !root.screenReaderOn
        text: root.tip
        z: 1000
        x: bubble.origin.x
        y: bubble.origin.y
        onVisibleChanged: {
            if (visible && root.hoverCursor >= 0)
                ControlRules.post(function() { CursorStack.set(root.hoverCursor) })
        }
    }
}
