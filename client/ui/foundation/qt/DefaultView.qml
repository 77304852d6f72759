import QtQuick
import Orvanta.Foundation

// Fills all the space it is given with the window colour of the current palette: the screen of client
// states that have none of their own.
Rectangle {
    anchors.fill: parent
    color: OVTheme.colors.window
}
