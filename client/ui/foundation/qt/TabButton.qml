import QtQuick
import Orvanta.Foundation

// The tab on a split view's divider that collapses (`ControlRules.Up`) or expands (`ControlRules.Down`)
// its pane: rounded on the side away from the pane, bordered on three sides, with a chevron. The creator
// handles clicks; the space bar runs `onSpacebarPress` while the tab has keyboard focus (and is consumed
// even without one).
Item {
    id: root

    property int orientation: ControlRules.Up
    property color color: "#FFFFFF"
    property color borderColor: "#000000"
    property real borderWidth: 1
    property var onSpacebarPress: null
    property bool forceFocus: false

    readonly property var geometry: ControlRules.tabButtonGeometry(orientation, width, height, borderWidth)
    readonly property bool up: orientation === ControlRules.Up
    // The outer and inner outlines: rounded on the side the tab points to (its creator gives the shapes).
    property real outerRadius: 4
    property int outerCorners: up ? 3 : 12
    property real innerRadius: 3
    property int innerCorners: up ? 3 : 12

    implicitWidth: 40
    implicitHeight: 20

    activeFocusOnTab: focusOptions.focusStop
    Keys.onSpacePressed: (event) => focusOptions.spacePressed(event)

    Accessible.role: Accessible.Button
    Accessible.name: qsTrId("BriefLog")
    // The pane's state: Qt Quick items carry no accessible value of their own, so it is the description.
    Accessible.description: qsTrId(root.geometry.valueKey)

    RoundedCornerShape {
        x: root.geometry.outline.x
        y: root.geometry.outline.y
        width: root.geometry.outline.width
        height: root.geometry.outline.height
        radius: root.outerRadius
        corners: root.outerCorners
        color: root.borderColor
    }

    RoundedCornerShape {
        objectName: "innerFill"
        x: root.geometry.inner.x
        y: root.geometry.inner.y
        width: root.geometry.inner.width
        height: root.geometry.inner.height
        radius: root.innerRadius
        corners: root.innerCorners
        color: root.color
        Accessible.ignored: true
    }

    Rectangle {
        visible: !root.up
        x: root.up ? 0 : root.geometry.bar.x
        y: root.up ? 0 : root.geometry.bar.y
        width: root.up ? 0 : root.geometry.bar.width
        height: root.up ? 0 : root.geometry.bar.height
        color: root.color
        Accessible.ignored: true
    }

    Rectangle {
        objectName: "chevron"
        x: root.geometry.chevron.x
        y: root.geometry.chevron.y
        width: root.geometry.chevron.width
        height: root.geometry.chevron.height
        color: root.color
        Accessible.ignored: true

        Image {
            anchors.fill: parent
            sourceSize.width: Math.max(1, Math.round(width * 2))
            sourceSize.height: Math.max(1, Math.round(height * 2))
            // The toolkit's light grey.
            source: ControlRules.glyphSource(root.geometry.imageName, "#AAAAAA")
        }
    }

    HoverHandler {
        onHoveredChanged: hovered ? CursorStack.push() : CursorStack.pop()
    }

    FocusOptions {
        id: focusOptions
        forceFocus: root.forceFocus
        spaceAction: function() {
            if (typeof root.onSpacebarPress === "function")
                root.onSpacebarPress()
        }
    }
}
