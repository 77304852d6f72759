import QtQuick
import Orvanta.Foundation

// The option toggle: a square box (a check mark while `checked`) in front of `text`. The box border and
// mark take `tint` when one is given. The chat pane's box (`chat`) is larger, greys out and ignores input
// while the session has no agent. Clicking the box or the text, or the space bar while focused, flips
// `checked` and emits `toggled`.
Item {
    id: root

    property bool checked: false
    property string text: ""
    property color textColor: OVTheme.colors.checkboxTextActive
    // Unset: the palette's colours.
    property var tint: undefined
    property real spacing: 10
    property bool chat: false
    property bool sessionHasAgents: true

    readonly property var look: ControlRules.checkboxLook(chat, sessionHasAgents, tint, OVTheme.colors)

    signal toggled()

    function toggle() {
        if (!ControlRules.activationToggles(root.chat, root.sessionHasAgents))
            return
        root.checked = !root.checked
        root.toggled()
    }

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    // The chat box is disabled as a whole without agents.
    enabled: !chat || sessionHasAgents

    activeFocusOnTab: focusOptions.focusStop
    Keys.onSpacePressed: (event) => focusOptions.spacePressed(event)

    Accessible.role: Accessible.CheckBox
    Accessible.name: root.text
    Accessible.checkable: true
    Accessible.checked: root.checked
    Accessible.onToggleAction: root.toggle()
    Accessible.onPressAction: root.toggle()

    Row {
        id: row
        spacing: root.chat ? 8 : root.spacing

        Rectangle {
            id: box
            objectName: "box"
            anchors.verticalCenter: parent.verticalCenter
            width: root.look.box
            height: root.look.box
            color: root.look.fill
            border.width: root.look.borderWidth
            border.color: root.look.border

            // Absent, not merely transparent, while off: no image is loaded.
            Image {
                objectName: "mark"
                anchors.centerIn: parent
                visible: root.checked
                width: root.look.markSize
                height: root.look.markSize
                sourceSize.width: Math.round(width * 2)
                sourceSize.height: Math.round(height * 2)
                source: root.checked ? ControlRules.glyphSource("icon-check", root.look.mark) : ""
            }
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: root.textColor
        }
    }

    TapHandler {
        onTapped: root.toggle()
    }

    FocusOptions {
        id: focusOptions
        spaceAction: function() { root.toggle() }
    }
}
