import QtQuick
import Orvanta.Foundation

// The keyboard behaviour of a control, laid over it (it fills its parent, the control): whether the
// control is a focus stop, focus on showing, the space bar's action, the focus tip, and the mouse taking
// keyboard focus away again so the focus ring stays a sign of keyboard use. A screen reader keeps focus
// where it is and gets no tip.
//
// The control binds `activeFocusOnTab: focusOptions.focusStop` and forwards the space bar:
// `Keys.onSpacePressed: (event) => focusOptions.spacePressed(event)`.
Item {
    id: options

    property Item target: parent
    property bool focusable: true
    property bool forceFocus: false
    property bool isButton: false
    property bool forceExplicitFocus: false
    // Run after the space bar was handled; null: the press goes on to other handlers.
    property var spaceAction: null
    // Empty: no tip.
    property string tooltipTip: ""
    property point tooltipAttachmentAnchor: Qt.point(0.5, 1)
    property bool showFocusTooltip: false

    readonly property bool focusStop: ControlRules.focusStop(isButton, forceExplicitFocus, focusable)
    readonly property bool screenReaderOn: OVAccessibility.screenReaderEnabled

    // Told every change of the control's keyboard focus, before the tip opens or closes.
    signal keyboardFocusChanged(bool focused)

    anchors.fill: parent

    function spacePressed(event) {
        if (typeof options.spaceAction !== "function") {
            event.accepted = false
            return
        }
        event.accepted = true
        ControlRules.post(options.spaceAction)
    }

    function clearFocus() {
        if (options.target)
            options.target.focus = false
    }

    Connections {
        target: options.target
        function onActiveFocusChanged() {
            const focused = options.target.activeFocus
            options.keyboardFocusChanged(focused)
            options.showFocusTooltip = ControlRules.showsFocusTip(focused, options.tooltipTip !== "",
                                                                  options.screenReaderOn)
        }
    }

    Component.onCompleted: ControlRules.post(function() {
        if (options.forceFocus && options.target)
            options.target.forceActiveFocus(Qt.OtherFocusReason)
    })

    HoverHandler {
        onHoveredChanged: {
            if (!hovered && !options.screenReaderOn)
                options.clearFocus()
        }
    }

    // Watches presses without taking them: the control's own click handling still sees every click.
    PointHandler {
        id: press
        acceptedButtons: Qt.AllButtons
        onActiveChanged: {
            longPress.running = active
            if (!options.screenReaderOn)
                ControlRules.post(options.clearFocus)
        }
    }

    Timer {
        id: longPress
        interval: 500
        onTriggered: {
            if (!options.screenReaderOn)
                ControlRules.post(options.clearFocus)
        }
    }

    // The toolkit has no focus ring of its own: the ring of the focused control.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        visible: options.target !== null && options.target.activeFocus
        color: "transparent"
        radius: 4
        border.width: 2
        border.color: OVTheme.colors.accent
    }

    TooltipBubble {
        id: focusTip

        readonly property point origin: ControlRules.tipOrigin(options.tooltipAttachmentAnchor,
                                                               options.width, options.height,
                                                               focusTip.width, focusTip.height)

        objectName: "focusTip"
        visible: options.showFocusTooltip && options.tooltipTip !== "" && !options.screenReaderOn
        text: options.tooltipTip
        z: 1000
        x: focusTip.origin.x
        y: focusTip.origin.y
    }
}
