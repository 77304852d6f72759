import QtQuick
import Orvanta.Foundation

// Stands where the client's root view goes until that view exists: the window colour and the
// application's name.
Rectangle {
    id: root

    objectName: "rootView"
    color: OVTheme.colors.window

    Text {
        anchors.centerIn: parent
        text: OVTheme.appName
        color: OVTheme.colors.onWindow
        font.pixelSize: 15
    }
}
