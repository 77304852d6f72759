import QtQuick
import Orvanta.Foundation
import Orvanta.StatusBar

// Two panes stacked with a divider between them: the divider can be dragged (between 30 % of the height and
// the collapsed position), and the lower pane collapses to 40 points and expands again, by dragging the
// divider to the bottom or with the tab button on the divider line. The home pane has the chat above and the
// brief log below.
Item {
    id: root

    property Component upperContent
    property Component lowerContent
    property bool collapsed: false
    property color dividerColor: OVTheme.colors.logViewToggleClosed
    property color dividerBorderColor: OVTheme.colors.logViewToggleBorderClosed

    // -1: the default for the collapsed state.
    property real dividerPosition: -1
    property bool isDragging: false
    property bool forceFocus: false
    property bool hasResizeCursor: false

    readonly property real position: HomeRules.dividerPosition({ collapsed: root.collapsed,
                                                                    dividerPosition: root.dividerPosition,
                                                                    isDragging: root.isDragging }, height)
    // The collapsed bar and the divider stand between the panes: the upper pane gives them its room, so the
    // lower pane (the brief log's line) is never pushed out of the view.
    readonly property real barsHeight: collapsed ? 21 : 7
    readonly property real upperHeight: Math.max(0, height * position - barsHeight)
    readonly property real lowerHeight: (1 - position) * height
    readonly property bool tabFocused: (collapsedTab.activeFocus || expandedTab.activeFocus)
    readonly property var segments: HomeRules.dividerSegments(width, tabFocused)
    readonly property var upClip: HomeRules.tabButtonClip(true)
    readonly property var downClip: HomeRules.tabButtonClip(false)

    function apply(next) {
        const previous = root.collapsed
        root.dividerPosition = next.dividerPosition
        root.isDragging = next.isDragging
        root.collapsed = next.collapsed
        if (root.collapsed === previous)
            return
    }

    // The state as it is now (handlers run before the bindings that read it are updated).
    function currentState() {
        return { collapsed: root.collapsed, dividerPosition: root.dividerPosition, isDragging: root.isDragging }
    }

    function takePosition(next) {
        root.dividerPosition = next.dividerPosition
    }

    function finishDrag(end) {
        root.apply(end)
        if (end.clearDraggingLater)
            clearDragging.restart()
        root.popCursor()
    }

    // Keyboard focus to the tab button on the divider line (the chat pane hands it on with Tab).
    function focusTabButton() {
        if (root.collapsed)
            collapsedTab.forceActiveFocus()
        else
            expandedTab.forceActiveFocus()
    }

    function popCursor() {
        if (root.hasResizeCursor) {
            CursorStack.pop()
            root.hasResizeCursor = false
        }
    }

    function toggleFromBar(byKeyboard, barCollapsed) {
        root.forceFocus = byKeyboard ? true : (barCollapsed ? collapsedTab.activeFocus : expandedTab.activeFocus)
        root.apply(HomeRules.tabPressed(root.currentState(), barCollapsed))
    }

    property bool lastCollapsed: collapsed
    onCollapsedChanged: {
        root.takePosition(HomeRules.collapsedChanged(root.currentState(), root.lastCollapsed))
        root.lastCollapsed = root.collapsed
        if (!root.isDragging)
            root.popCursor()
    }

    Component.onCompleted: {
        root.takePosition(HomeRules.splitViewAppeared(root.currentState(), root.height))
    }
    Component.onDestruction: root.popCursor()

    // The main window was shown ("MainWindowDidPresent"): the window's height may have changed under a divider
    // whose position was stored.
    function mainWindowPresented() {
        root.takePosition(HomeRules.mainWindowPresented(root.currentState(), root.height))
    }

    Timer {
        id: clearDragging
        interval: 250
        onTriggered: root.isDragging = false
    }

    Column {
        width: root.width
        spacing: 0

        Loader {
            objectName: "upperPane"
            width: root.width
            height: root.upperHeight
            sourceComponent: root.upperContent
        }

        Rectangle {
            visible: root.collapsed
            width: root.width
            height: 20
            color: OVTheme.colors.window

            TabButton {
                id: collapsedTab
                objectName: "collapsedTab"
                anchors.right: parent.right
                anchors.rightMargin: 30
                anchors.bottom: parent.bottom
                width: 40
                height: 12
                orientation: ControlRules.Up
                outerRadius: root.upClip.radius
                outerCorners: root.upClip.corners
                innerRadius: root.upClip.innerRadius
                innerCorners: root.upClip.innerCorners
                color: root.dividerColor
                borderColor: root.dividerBorderColor
                forceFocus: root.forceFocus
                Component.onCompleted: collapsedTab.onSpacebarPress = function() { root.toggleFromBar(true, true) }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.toggleFromBar(false, true)
                }
            }
        }

        Item {
            width: root.width
            height: divider.height

            SegmentedDividerView {
                id: divider

                objectName: "divider"
                width: root.width
                lineHeight: 1
                segments: root.collapsed
                          ? [{ width: root.segments.before, color: root.dividerBorderColor },
                             { width: root.segments.underButton,
                               color: root.tabFocused ? "transparent" : root.dividerColor },
                             { width: root.segments.after, color: root.dividerBorderColor }]
                          : [{ width: root.width, color: OVTheme.colors.window }]
                topPadding: root.collapsed ? null : { height: 6, color: OVTheme.colors.window }
                bottomPadding: root.collapsed ? { height: 0, color: root.dividerBorderColor } : null
            }

            Item {
                objectName: "dividerArea"
                anchors.verticalCenter: divider.bottom
                width: parent.width
                height: 8

                HoverHandler {
                    onHoveredChanged: {
                        if (hovered && !root.hasResizeCursor) {
                            CursorStack.push(Qt.SizeVerCursor)
                            root.hasResizeCursor = true
                        } else if (!hovered) {
                            root.popCursor()
                        }
                    }
                }

                DragHandler {
                    id: drag
                    target: null
                    yAxis.enabled: true
                    xAxis.enabled: false
                    dragThreshold: 10
                    property real followed: 0
                    onActiveTranslationChanged: {
                        const step = drag.activeTranslation.y - drag.followed
                        drag.followed = drag.activeTranslation.y
                        root.apply(HomeRules.dividerDragged(root.currentState(), step, root.height))
                    }
                    onActiveChanged: {
                        if (drag.active) {
                            drag.followed = 0
                            return
                        }
                        root.finishDrag(HomeRules.dividerDragEnded(root.currentState(), root.height))
                    }
                }
            }
        }

        Loader {
            objectName: "lowerPane"
            width: root.width
            height: root.lowerHeight
            sourceComponent: root.lowerContent

            Item {
                id: expandedEdge

                objectName: "expandedEdge"
                visible: !root.collapsed
                // Over the pane's content, which the loader makes after this item.
                z: 1
                anchors.top: parent.top
                anchors.right: parent.right
                width: parent.width
                height: 12

                // High contrast: one line across the pane. Otherwise two lines with the tab button standing
                // in the gap between them (the collapsed divider's pieces, right-aligned), each with a dark
                // shadow just below it.
                Repeater {
                    model: OVTheme.isHighContrast
                           ? [{ x: 0, width: expandedEdge.width, shadow: false }]
                           : [{ x: expandedEdge.width - root.segments.before - root.segments.underButton
                                   - root.segments.after,
                                width: root.segments.before, shadow: true },
                              { x: expandedEdge.width - root.segments.after, width: root.segments.after,
                                shadow: true }]

                    Item {
                        id: edgeLine

                        required property var modelData

                        objectName: "edgeLine"
                        x: edgeLine.modelData.x
                        width: edgeLine.modelData.width
                        height: 4

                        Rectangle {
                            visible: edgeLine.modelData.shadow
                            y: 1
                            width: parent.width
                            height: 3
                            gradient: Gradient {
                                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.45) }
                                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0) }
                            }
                        }

                        Rectangle {
                            width: parent.width
                            height: 1
                            color: OVTheme.colors.logViewToggleOpenedBorder
                        }
                    }
                }

                // The tab button's soft shadow, 8 points below it.
                Rectangle {
                    x: expandedTab.x - 2
                    y: expandedTab.y + 6
                    width: expandedTab.width + 4
                    height: expandedTab.height + 2
                    radius: 4
                    color: Qt.rgba(0, 0, 0, 0.12)
                }

                TabButton {
                    id: expandedTab
                    objectName: "expandedTab"
                    anchors.right: parent.right
                    anchors.rightMargin: 30
                    width: 40
                    height: 12
                    orientation: ControlRules.Down
                    outerRadius: root.downClip.radius
                    outerCorners: root.downClip.corners
                    innerRadius: root.downClip.innerRadius
                    innerCorners: root.downClip.innerCorners
                    color: OVTheme.colors.window
                    borderColor: OVTheme.isHighContrast ? OVTheme.colors.logViewToggleOpenedBorder
                                                        : OVTheme.colors.window
                    forceFocus: root.forceFocus
                    Component.onCompleted: expandedTab.onSpacebarPress = function() {
                        root.toggleFromBar(true, false)
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.toggleFromBar(false, false)
                    }
                }
            }
        }
    }
}
