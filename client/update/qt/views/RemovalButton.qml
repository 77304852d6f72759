import QtQuick
import Orvanta.Foundation

// Cancel or Remove of the removal dialog, without the platform's chrome: the translated label (14 points,
// light, 90 wide) with margins of 10 and 8 on the button's colour roles; corners of radius 6, or square
// corners with a 1-point border under high contrast. Click, the space bar (while focused) and its shortcut
// (Escape or Return) emit `clicked`.
Item {
    id: root

    // One entry of UpdateRules.removalLayout().buttons.
    property var button: ({})
    property var layout: ({})
    readonly property bool highContrast: OVTheme.isHighContrast

    signal clicked()

    implicitWidth: layout.buttonLabelWidth + 2 * layout.buttonHorizontalPadding
    implicitHeight: metrics.height + 2 * layout.buttonVerticalPadding
    width: implicitWidth
    height: implicitHeight

    activeFocusOnTab: focusOptions.focusStop
    Keys.onSpacePressed: (event) => focusOptions.spacePressed(event)

    Accessible.role: Accessible.Button
    Accessible.name: qsTrId(root.button.key)
    Accessible.description: qsTrId(root.button.hintKey)
    Accessible.onPressAction: root.clicked()

    RoundedCornerShape {
        objectName: "buttonBackground"
        anchors.fill: parent
        radius: root.highContrast ? 0 : root.layout.buttonCornerRadius
        corners: 15
        color: OVTheme.colors[root.button.backgroundRole]
    }

    Rectangle {
        objectName: "buttonBorder"
        anchors.fill: parent
        visible: root.highContrast
        color: "transparent"
        border.width: 1
        border.color: OVTheme.colors[root.button.borderRole]
    }

    Text {
        id: text
        objectName: "buttonLabel"
        x: root.layout.buttonHorizontalPadding
        width: root.layout.buttonLabelWidth
        height: parent.height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: qsTrId(root.button.key)
        color: OVTheme.colors[root.button.textRole]
        font.pointSize: root.layout.buttonFontSize
        font.weight: Font.Light
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: 8
        clip: true
    }

    // The label's line at its full size, which the button's height follows.
    FontMetrics {
        id: metrics
        font: text.font
    }

    TapHandler {
        onTapped: root.clicked()
    }

    HoverHandler {
        onHoveredChanged: hovered ? CursorStack.push() : CursorStack.pop()
    }

    Shortcut {
        sequence: root.button.shortcut
        onActivated: root.clicked()
    }

    FocusOptions {
        id: focusOptions
        isButton: true
        spaceAction: function() { root.clicked() }
    }
}
