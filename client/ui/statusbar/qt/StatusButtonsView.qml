import QtQuick
import Orvanta.Foundation
import Orvanta.StatusBar

// The pause/resume button and, while the technician controls or annotates (and input may be injected), the
// stop button; joined into one shape in the compact style. Nothing while the screen may not be recorded or
// the window shows only the file transfer. The pause button keeps the screen reader's focus when it moves.
Row {
    id: view

    required property StatusBarViewModels models
    property bool compactStyle: true
    property rect lastButtonFrame: Qt.rect(0, 0, 0, 0)
    readonly property var buttons: view.compactStyle ? view.models.buttonsCompact : view.models.buttonsSpread
    // Remote control and laser pointer as the stop button was built with.
    readonly property bool builtWithRemoteControl: view.models.remoteControlOn
    readonly property bool builtWithLaserPointer: view.models.laserPointerOn

    spacing: 0

    Connections {
        target: view.models
        function onApplicationBecameActive() {
            view.models.refreshAccessibilityStatus()
        }
    }

    function pauseFrameReported() {
        const origin = pauseButton.mapToItem(null, 0, 0)
        const frame = Qt.rect(origin.x, origin.y, pauseButton.width, pauseButton.height)
        const moved = view.models.pauseButtonFrameMoved(view.lastButtonFrame, frame)
        view.lastButtonFrame = frame
        if (moved && OVAccessibility.screenReaderEnabled && pauseButton.activeFocus) {
            pauseButton.focus = false
            ControlRules.post(function() { pauseButton.forceActiveFocus() })
        }
    }

    StatusButton {
        id: pauseButton

        objectName: "pauseButton"
        rejectRemoteEvents: true
        visible: view.buttons.showPause
        anchors.verticalCenter: parent.verticalCenter
        text: view.buttons.pause.text
        hint: view.buttons.pause.hint
        tooltip: view.buttons.pause.tooltip
        corners: view.buttons.pauseCorners
        backgroundColor: ControlRules.role(OVTheme.colors, view.models.pauseBackgroundRole(pauseButton.hovered))
        textColor: ControlRules.role(OVTheme.colors, view.models.pauseTextRole())
        onClicked: view.models.togglePause()
        onWidthChanged: view.pauseFrameReported()
        onXChanged: view.pauseFrameReported()
    }

    Item {
        width: 5
        height: 1
        visible: view.buttons.showPause && view.buttons.spacer
    }

    StatusButton {
        id: stopButton

        objectName: "stopButton"
        rejectRemoteEvents: true
        visible: view.buttons.showStop
        anchors.verticalCenter: parent.verticalCenter
        text: view.buttons.stop.text
        hint: view.buttons.stop.hint
        tooltip: view.buttons.stop.tooltip
        corners: view.buttons.stopCorners
        backgroundColor: ControlRules.role(OVTheme.colors, view.models.stopBackgroundRole(stopButton.hovered))
        textColor: OVTheme.colors.onStatusButtonCancel
        onClicked: view.models.stopControl(view.builtWithRemoteControl, view.builtWithLaserPointer)
    }
}
