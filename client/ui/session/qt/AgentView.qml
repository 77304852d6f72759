import QtQuick
import Orvanta.Foundation
import Orvanta.Session

// The technicians' icon of the status bar's icon row: drawn active while a technician is in the session,
// with a count badge from two on, and the same text as tool-tip, screen-reader label and hint. No action.
Item {
    id: root

    // The session view model's viewersCount.
    property int viewersCount: 0

    readonly property var indicator: SessionRules.agentIndicator(viewersCount)
    // Follows the count from the first appearance on.
    property var badgeText: undefined

    function refreshBadge() {
        // Read from the count itself: this runs before the bindings on the count are updated.
        root.takeBadge(SessionRules.agentIndicator(root.viewersCount))
    }

    function takeBadge(indicator) {
        root.badgeText = indicator.badgeText === "" ? undefined : indicator.badgeText
    }

    onViewersCountChanged: root.refreshBadge()
    Component.onCompleted: root.refreshBadge()

    implicitWidth: 16
    implicitHeight: 16
    Accessible.role: Accessible.StaticText
    Accessible.name: root.indicator.text
    Accessible.description: root.indicator.text

    TooltipView {
        anchors.fill: parent
        tip: root.indicator.text

        BadgeOverlay {
            width: 16
            height: 16
            badgeText: root.badgeText
            size: 10
            offsetX: 4
            offsetY: -4
            color: OVTheme.colors.onWindowGrayIconActive

            Image {
                objectName: "agentIcon"
                width: 16
                height: 16
                source: ControlRules.glyphSource("icon-agent-inactive",
                                                 ControlRules.role(OVTheme.colors, root.indicator.iconRole))
                sourceSize.width: 32
                sourceSize.height: 32
                Accessible.ignored: true
            }
        }
    }
}
