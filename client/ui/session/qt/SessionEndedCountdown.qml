import QtQuick
import Orvanta.Foundation
import Orvanta.Session

// The session-ended screen's countdown: the message from one whole second up, and the bar while there is a
// time left and a total.
Column {
    id: root

    // -1: no value.
    property int secondsLeft: -1
    property real fineLeft: -1
    property real total: -1

    objectName: "countdown"
    spacing: 6

    Text {
        objectName: "countdownMessage"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: SessionRules.showsCountdownMessage(root.secondsLeft)
        text: visible ? SessionRules.countdownMessage(root.secondsLeft) : ""
        color: OVTheme.colors.onWindow
        font: FontScaleManager.standardFont(FontScaleManager.Subheadline)
    }

    CountdownBar {
        objectName: "countdownBar"
        visible: SessionRules.countdownFraction(root.fineLeft, root.total) >= 0
        width: parent.width
        height: 7
        fraction: SessionRules.countdownFraction(root.fineLeft, root.total)
    }
}
