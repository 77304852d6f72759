import QtQuick
import Orvanta.Foundation

// Wraps a view and shows `tip` beside it, on the side of `attachmentAnchor`, in a bubble whose arrow points at
// the anchor, once the pointer has rested on it for 0.7 seconds; while the pointer is over it, `hoverCursor` (a Qt.CursorShape; -1 for none) is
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

    // The popover's arrow: on the bubble's edge that faces the control, pointing across the gap at the anchor.
    // A square turned on its corner, half under the bubble, in the bubble's colour.
    Rectangle {
        objectName: "hoverTipArrow"
        readonly property bool bubbleBelow: bubble.y >= root.height

        visible: bubble.visible
        width: 6
        height: 6
        rotation: 45
        antialiasing: true
        color: bubble.color
        z: 999
        x: root.width * root.attachmentAnchor.x - width / 2
        y: (bubbleBelow ? bubble.y : bubble.y + bubble.height) - height / 2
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
