import QtQuick
import Orvanta.Foundation
import Orvanta.Input

// A button of the status bar: its text on a filled shape whose rounded corners are `corners` (1 top-left,
// 2 top-right, 4 bottom-left, 8 bottom-right), the pointing hand while hovered, the space bar and a click both
// running `clicked`, a tooltip (not under a screen reader) and one accessible element with label and hint.
Item {
    id: root

    property string text: ""
    property string hint: ""
    property string tooltip: ""
    property color backgroundColor: "transparent"
    property color textColor: "black"
    property int corners: 15
    property real radius: 10
    property int fontWeight: Font.Normal
    property real leftPadding: 8
    property real rightPadding: 8
    property real topPadding: 2
    property real bottomPadding: 3
    // Only the local user may press it: the technician's injected clicks and keys are dropped, while the local
    // keyboard still reaches it with Tab and presses it with Space.
    property bool rejectRemoteEvents: false
    // What the space bar runs; null: the same as a click.
    property var spaceAction: null
    readonly property bool hovered: hover.hovered

    signal clicked()

    // The linter does not resolve the filter's attached type.
    // qmllint disable
    InjectedInputFilter.enabled: root.rejectRemoteEvents
    // qmllint enable
    implicitWidth: tooltipView.implicitWidth
    implicitHeight: tooltipView.implicitHeight
    activeFocusOnTab: focusOptions.focusStop
    Keys.onSpacePressed: (event) => focusOptions.spacePressed(event)

    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.description: root.hint
    Accessible.onPressAction: root.clicked()

    TooltipView {
        id: tooltipView

        anchors.fill: parent
        tip: root.tooltip
        hoverCursor: root.tooltip !== "" ? Qt.PointingHandCursor : -1

        Item {
            implicitWidth: label.implicitWidth + root.leftPadding + root.rightPadding
            implicitHeight: label.implicitHeight + root.topPadding + root.bottomPadding
            width: implicitWidth
            height: implicitHeight

            RoundedCornerShape {
                anchors.fill: parent
                radius: root.radius
                corners: root.corners
                color: root.backgroundColor
            }

            Text {
                id: label

                x: root.leftPadding
                y: root.topPadding
                text: root.text
                color: root.textColor
                font.pixelSize: 14
                font.weight: root.fontWeight
                Accessible.ignored: true
            }
        }
    }

    HoverHandler {
        id: hover

        cursorShape: Qt.PointingHandCursor
    }

    MouseArea {
        anchors.fill: parent
        // qmllint disable
        InjectedInputFilter.enabled: root.rejectRemoteEvents
        // qmllint enable
        onClicked: root.clicked()
    }

    FocusOptions {
        id: focusOptions

        isButton: true
        forceExplicitFocus: true
        spaceAction: root.spaceAction !== null ? root.spaceAction : function() { root.clicked() }
        tooltipTip: root.tooltip
        tooltipAttachmentAnchor: Qt.point(0.5, 0)
    }
}
