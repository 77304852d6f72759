import QtQuick
import Orvanta.Foundation

// The round icon button of a file row: a 30-point circle that takes the hover colour under the pointer, the
// symbol `systemImage` in its middle. Click and Space (while focused) emit `clicked`; the tip shows while
// the pointer rests on it, and while it has keyboard focus.
Item {
    id: root

    property string systemImage: ""
    property string focusTooltip: ""
    property string accessibleName: qsTrId("FileTransferActionButton")
    property string accessibleHint: ""

    signal clicked()

    readonly property bool isHovered: hover.hovered

    width: 30
    height: 30
    activeFocusOnTab: focusOptions.focusStop
    Keys.onSpacePressed: (event) => focusOptions.spacePressed(event)

    Accessible.role: Accessible.Button
    Accessible.name: root.accessibleName
    Accessible.description: root.accessibleHint
    Accessible.onPressAction: root.clicked()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.isHovered ? OVTheme.colors.transferButtonHover : OVTheme.colors.window
        border.width: root.activeFocus ? 2 : 0
        border.color: OVTheme.colors.accent
        Behavior on color { ColorAnimation { duration: 150 } }
    }

    Image {
        anchors.centerIn: parent
        width: 16
        height: 16
        sourceSize.width: 32
        sourceSize.height: 32
        fillMode: Image.PreserveAspectFit
        source: ControlRules.glyphSource(root.systemImage,
                                         OVTheme.isHighContrast && root.isHovered ? OVTheme.colors.window
                                                                                  : OVTheme.colors.onWindow)
        Accessible.ignored: true
    }

    TapHandler {
        onTapped: root.clicked()
    }

    HoverHandler {
        id: hover
        onHoveredChanged: hovered ? CursorStack.push() : CursorStack.pop()
    }

    TooltipView {
        anchors.fill: parent
        tip: root.focusTooltip
    }

    FocusOptions {
        id: focusOptions
        isButton: true
        tooltipTip: root.focusTooltip
        tooltipAttachmentAnchor: Qt.point(0.5, 0)
        spaceAction: function() { root.clicked() }
    }
}
