import QtQuick
import Orvanta.Foundation
import Orvanta.StatusBar

// The state icons at the end of the status bar: sharing (or paused), the agent indicator, control or
// annotation, recording, and the proxy (a button that shows its details). Nothing while the screen may not be
// recorded.
Row {
    id: view

    required property StatusBarViewModels models
    // The agent indicator; none: no indicator.
    property Component agentIndicator: null
    readonly property var icons: view.models.icons

    spacing: 4

    Connections {
        target: view.models
        function onApplicationBecameActive() {
            view.models.refreshAccessibilityStatus()
        }
    }

    Row {
        objectName: "iconRow"
        visible: view.icons.visible
        spacing: 0
        anchors.verticalCenter: parent.verticalCenter

        StatusIcon {
            objectName: "screenIcon"
            anchors.verticalCenter: parent.verticalCenter
            glyph: "icon-screen-sharing-inactive"
            tint: ControlRules.role(OVTheme.colors, view.icons.screenTintRole)
            iconWidth: 17
            iconHeight: 20
            tip: view.icons.screenTooltip
        }
        Item { width: 2; height: 1 }
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: view.agentIndicator !== null
            sourceComponent: view.agentIndicator
        }
        StatusIcon {
            objectName: "controlIcon"
            anchors.verticalCenter: parent.verticalCenter
            glyph: "icon-rcstate-inactive"
            tint: ControlRules.role(OVTheme.colors, view.icons.controlTintRole)
            iconWidth: 17
            iconHeight: 16
            tip: view.icons.controlTooltip
            label: view.icons.controlLabel
        }
        Item { width: 1; height: 1 }
        StatusIcon {
            objectName: "recordingIcon"
            visible: view.icons.showsRecording
            anchors.verticalCenter: parent.verticalCenter
            glyph: "record.circle"
            tint: OVTheme.colors.onWindowDanger
            tip: view.icons.recordingTooltip
        }
        Item { width: 2; height: 1; visible: view.icons.proxyDescription !== "" }
        Item {
            id: proxyButton

            objectName: "proxyButton"
            visible: view.icons.proxyDescription !== ""
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 16
            implicitHeight: 16
            activeFocusOnTab: proxyFocus.focusStop
            Keys.onSpacePressed: (event) => proxyFocus.spacePressed(event)
            Accessible.role: Accessible.Button
            Accessible.name: view.icons.proxyLabel
            Accessible.description: view.icons.proxyHint
            Accessible.onPressAction: view.models.showProxyDetails()

            TooltipView {
                anchors.fill: parent
                tip: view.icons.proxyDescription

                Image {
                    width: 16
                    height: 16
                    sourceSize.width: 32
                    sourceSize.height: 32
                    source: ControlRules.glyphSource("network.badge.shield.half.filled", OVTheme.colors.onWindowDanger)
                    Accessible.ignored: true
                }
            }
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                onTapped: view.models.showProxyDetails()
            }
            FocusOptions {
                id: proxyFocus

                isButton: true
                spaceAction: function() { view.models.showProxyDetails() }
                tooltipTip: view.icons.proxyDescription
                tooltipAttachmentAnchor: Qt.point(0.5, 0)
            }
        }
    }
}
