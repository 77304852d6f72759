import QtQuick
import Orvanta.Foundation

// Holds the place of a view another module provides (its type name in `slotName`) until that module is part
// of the program: the window colour with the view's name.
Rectangle {
    id: root

    property string slotName: ""
    property string detail: ""

    objectName: "slot_" + slotName
    color: OVTheme.colors.window

    Text {
        anchors.centerIn: parent
        text: root.detail === "" ? root.slotName : root.slotName + " " + root.detail
        color: OVTheme.colors.onWindow
        font.pixelSize: 13
    }
}
