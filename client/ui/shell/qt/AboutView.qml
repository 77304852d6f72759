import QtQuick
import Orvanta.Foundation

// The About window's content until the full About view exists: the window colour and the window's name.
Rectangle {
    objectName: "aboutView"
    color: OVTheme.colors.window

    Text {
        anchors.centerIn: parent
        text: qsTrId("AboutOrvanta")
        color: OVTheme.colors.onWindow
        font.pixelSize: 15
    }
}
