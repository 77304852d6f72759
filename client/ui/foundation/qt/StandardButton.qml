import QtQuick
import Orvanta.Foundation

// The push button of the dialogs and screens: `label` (already translated) on the background of its style
// and state, 35 high and as wide as offered within 90...200, rounded corners outside high contrast and
// square corners with a one-point border under it. Clicking, the keyboard shortcut and the space bar (while
// focused) all emit `clicked`.
Item {
    id: root

    property int style: ControlRules.Primary
    property string label: ""
    // A key sequence or standard key (StandardKey.Cancel...); empty for none.
    property var keyboardShortcut: ""
    // The width the container offers; the button keeps it within 90...200.
    property real offeredWidth: text.implicitWidth

    readonly property bool hovered: hover.hovered
    readonly property bool highContrast: OVTheme.isHighContrast
    readonly property var colors: ControlRules.standardButtonColors(style, enabled, hovered, OVTheme.colors)

    signal clicked()

    width: ControlRules.standardButtonWidth(offeredWidth)
    height: 35
    implicitWidth: width
    implicitHeight: height

    activeFocusOnTab: focusOptions.focusStop
    Keys.onSpacePressed: (event) => focusOptions.spacePressed(event)

    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.onPressAction: root.clicked()

    RoundedCornerShape {
        anchors.fill: parent
        radius: ControlRules.standardButtonCornerRadius(root.highContrast)
        corners: 15
        color: root.colors.background
    }

    // Drawn inside the bounds.
    Rectangle {
        anchors.fill: parent
        visible: root.highContrast
        color: "transparent"
        border.width: 1
        border.color: root.colors.border
    }

    Text {
        id: text
        anchors.fill: parent
        text: root.label
        color: root.colors.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        elide: Text.ElideNone
        // The toolkit's pressed feedback.
        opacity: tap.pressed ? 0.7 : 1
    }

    TapHandler {
        id: tap
        onTapped: root.clicked()
    }

    HoverHandler {
        id: hover
        onHoveredChanged: hovered ? CursorStack.push() : CursorStack.pop()
    }

    Shortcut {
        sequence: root.keyboardShortcut
        enabled: root.enabled && root.keyboardShortcut !== ""
        onActivated: root.clicked()
    }

    FocusOptions {
        id: focusOptions
        isButton: true
        spaceAction: function() { root.clicked() }
    }
}
