import QtQuick
import Orvanta.Foundation

// The auto-close countdown's bar: a 7-point track with the time left filled from the trailing edge, so the
// filled part shrinks towards it. Hidden from the screen reader (the message says the same).
Item {
    id: root

    // 0...1; anything else draws an empty track.
    property real fraction: 0
    // The disconnected screen's track is the window colour under a half-transparent grey.
    property bool overWindow: false

    implicitHeight: 7
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: 3
        color: root.overWindow ? OVTheme.colors.window : "transparent"

        Rectangle {
            anchors.fill: parent
            radius: 3
            color: Qt.alpha(OVTheme.colors.windowGray, 0.5)
        }
    }

    Rectangle {
        objectName: "fill"
        anchors.right: parent.right
        height: parent.height
        width: parent.width * Math.max(0, Math.min(1, root.fraction))
        radius: 3
        color: OVTheme.colors.accent
    }
}
