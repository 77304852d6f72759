import QtQuick
import Orvanta.Foundation

// The content of a hand-made window whose view is built elsewhere: the theme's window colour with the
// window's name, until the client view and the file-transfer panel take its place.
Rectangle {
    id: root

    property string label: ""

    color: OVTheme.colors.window

    Text {
        anchors.centerIn: parent
        text: root.label
        color: OVTheme.colors.onWindow
        font.pixelSize: 15
    }
}
