import QtQuick
import Orvanta.Foundation

// A state icon of the status bar: a template glyph in `tint`, its tooltip, and one summary element read with
// `label`, a keyboard stop only under a screen reader.
Item {
    id: root

    property string glyph: ""
    property color tint: "black"
    property real iconWidth: 16
    property real iconHeight: 16
    property string tip: ""
    property string label: root.tip

    implicitWidth: iconWidth
    implicitHeight: iconHeight
    activeFocusOnTab: OVAccessibility.screenReaderEnabled

    Accessible.role: Accessible.StaticText
    Accessible.name: root.label

    TooltipView {
        anchors.fill: parent
        tip: root.tip

        Image {
            width: root.iconWidth
            height: root.iconHeight
            sourceSize.width: root.iconWidth * 2
            sourceSize.height: root.iconHeight * 2
            source: ControlRules.glyphSource(root.glyph, root.tint)
            Accessible.ignored: true
        }
    }
}
