import QtQuick
import Orvanta.Foundation
import Orvanta.StatusBar

// The strip at the top of the in-session screen: permission warning, status text, pause and stop buttons,
// reconnect indicator and state icons, in one row 32 high, or in two rows 64 high once the bar is narrower
// than its content's natural width. Owns the view models its parts share; takes the session view model from
// its parent.
Rectangle {
    id: bar

    objectName: "sessionStatusBar"

    required property SessionViewModel sessionViewModel
    // The agent indicator shown among the icons; none: no indicator.
    property Component agentIndicator: null
    readonly property StatusBarViewModels models: sharedModels

    property real permissionViewWidth: 0
    property real frameWidth: 1.7976931348623157e308
    property real intrisicWidth: 0
    readonly property string layout: sharedModels.layoutFor(bar.intrisicWidth, bar.frameWidth, bar.permissionViewWidth)

    implicitHeight: sharedModels.heightFor(bar.frameWidth, bar.intrisicWidth)
    height: implicitHeight
    color: OVTheme.colors.windowGray

    StatusBarViewModels {
        id: sharedModels

        sessionViewModel: bar.sessionViewModel
    }

    Connections {
        target: sharedModels
        function onApplicationBecameActive() {
            sharedModels.refreshAccessibilityStatus()
        }
    }

    // Stored one turn of the event loop after the report, never during the layout that measured it. A new
    // natural width is weighed against the bar's width of now in the same step: the width last weighed may be
    // the narrow window's, and content that grew after the window did was then put in two rows in a bar wide
    // enough for one.
    function storeLater(name, value) {
        if (bar[name] === value)
            return
        ControlRules.post(function() {
            bar[name] = value
            if (name === "intrisicWidth") {
                const next = sharedModels.frameWidthAfterReport(bar.width, bar.frameWidth, bar.intrisicWidth)
                if (next !== undefined)
                    bar.frameWidth = next
            }
        })
    }

    function visibleWidthReported(width) {
        const next = sharedModels.frameWidthAfterReport(width, bar.frameWidth, bar.intrisicWidth)
        if (next !== undefined)
            ControlRules.post(function() { bar.frameWidth = next })
    }

    onWidthChanged: bar.visibleWidthReported(bar.width)

    // The natural widths: every part side by side at its own size, never seen and never taking input.
    Row {
        id: measuring

        opacity: 0
        enabled: false
        spacing: 6
        Accessible.ignored: true
        onImplicitWidthChanged: bar.storeLater("intrisicWidth", measuring.implicitWidth + 20)

        StatusPermissionView {
            models: sharedModels
            onImplicitWidthChanged: bar.storeLater("permissionViewWidth", implicitWidth)
        }
        StatusTextView { models: sharedModels }
        StatusButtonsView { models: sharedModels; compactStyle: true }
        StatusIconsView { models: sharedModels; agentIndicator: bar.agentIndicator }
        StatusReconnectView { models: sharedModels }
    }

    // The three layouts; only the chosen one is shown (each keeps its own parts and their state).
    Item {
        id: visibleRow

        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10

        Item {
            objectName: "oneRow"
            anchors.fill: parent
            visible: bar.layout === "oneRow"

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                StatusPermissionView { anchors.verticalCenter: parent.verticalCenter; models: sharedModels }
                StatusTextView { anchors.verticalCenter: parent.verticalCenter; models: sharedModels }
                StatusButtonsView { anchors.verticalCenter: parent.verticalCenter; models: sharedModels; compactStyle: true }
                StatusReconnectView { anchors.verticalCenter: parent.verticalCenter; models: sharedModels }
            }
            StatusIconsView {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                models: sharedModels
                agentIndicator: bar.agentIndicator
            }
        }

        Column {
            objectName: "twoRowsWithPermission"
            anchors.fill: parent
            visible: bar.layout === "twoRowsWithPermission"

            Item {
                width: parent.width
                height: 32

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6

                    StatusPermissionView { anchors.verticalCenter: parent.verticalCenter; models: sharedModels }
                    StatusReconnectView { anchors.verticalCenter: parent.verticalCenter; models: sharedModels }
                }
                StatusIconsView {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    models: sharedModels
                    agentIndicator: bar.agentIndicator
                }
            }
            Item {
                width: parent.width
                height: 32

                Row {
                    anchors.centerIn: parent
                    spacing: 6

                    StatusTextView { anchors.verticalCenter: parent.verticalCenter; models: sharedModels }
                    StatusButtonsView { anchors.verticalCenter: parent.verticalCenter; models: sharedModels; compactStyle: false }
                }
            }
        }

        Column {
            objectName: "twoRowsWithoutPermission"
            anchors.fill: parent
            visible: bar.layout === "twoRowsWithoutPermission"

            Item {
                width: parent.width
                height: 32

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6

                    StatusPermissionView { anchors.verticalCenter: parent.verticalCenter; models: sharedModels }
                    StatusTextView { anchors.verticalCenter: parent.verticalCenter; models: sharedModels }
                    StatusReconnectView { anchors.verticalCenter: parent.verticalCenter; models: sharedModels }
                }
                StatusIconsView {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    models: sharedModels
                    agentIndicator: bar.agentIndicator
                }
            }
            Item {
                width: parent.width
                height: 32

                StatusButtonsView {
                    anchors.centerIn: parent
                    models: sharedModels
                    compactStyle: false
                }
            }
        }
    }
}
