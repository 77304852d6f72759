import QtQuick
import Orvanta.Foundation
import Orvanta.Update

// A button of the update window, gray or highlighted: the translated label in a frame of fixed width, 30
// high, the default margins either side, on the style's background with corners of radius 6; under high
// contrast a 1-point border lies along its rectangle inside the bounds. No pressed or disabled look. A click
// and the space bar (while focused) emit `clicked`; it has no keyboard shortcut.
Item {
    id: root

    property int style: UpdateRules.Gray
    property string label: ""
    property real labelWidth: 50
    // The view toolkit's default margin.
    property real margin: 8
    readonly property var metrics: UpdateRules.layout(UpdateRules.Error)
    readonly property bool highlighted: style === UpdateRules.Highlighted
    readonly property bool highContrast: OVTheme.isHighContrast

    signal clicked()

    implicitWidth: labelWidth + 2 * margin
    implicitHeight: root.metrics.buttonHeight
    width: implicitWidth
    height: implicitHeight

    activeFocusOnTab: focusOptions.focusStop
    Keys.onSpacePressed: (event) => focusOptions.spacePressed(event)

    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.onPressAction: root.clicked()

    RoundedCornerShape {
        objectName: "buttonBackground"
        anchors.fill: parent
        radius: root.metrics.buttonCornerRadius
        corners: 15
        color: root.highlighted ? OVTheme.colors.buttonPrimary : OVTheme.colors.buttonSecondary
    }

    Rectangle {
        objectName: "buttonBorder"
        anchors.fill: parent
        visible: root.highContrast
        color: "transparent"
        border.width: root.metrics.highContrastBorderWidth
        border.color: root.highlighted ? OVTheme.colors.buttonPrimaryBorder : OVTheme.colors.buttonSecondaryBorder
    }

    Text {
        objectName: "buttonLabel"
        x: root.margin
        width: root.labelWidth
        height: parent.height
        text: root.label
        color: root.highlighted ? OVTheme.colors.onButtonPrimary : OVTheme.colors.onButtonSecondary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        // A translation wider than the frame is made smaller until it fits, and cut at the frame beyond that.
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: 6
        minimumPixelSize: 6
        clip: true
        font: FontScaleManager.font(FontScaleManager.Body)
    }

    TapHandler {
        onTapped: root.clicked()
    }

    HoverHandler {
        onHoveredChanged: hovered ? CursorStack.push() : CursorStack.pop()
    }

    FocusOptions {
        id: focusOptions
        isButton: true
        spaceAction: function() { root.clicked() }
    }
}
