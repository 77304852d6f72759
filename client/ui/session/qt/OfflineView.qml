import QtQuick
import Orvanta.Foundation

// The screen while the network is gone, whatever the client was doing: a title and a hint over a crossed-out
// Wi-Fi symbol, read by the screen reader as one static text.
Rectangle {
    id: root

    readonly property bool screenReaderOn: OVAccessibility.screenReaderEnabled

    color: OVTheme.colors.brand

    Column {
        id: column

        objectName: "offlineText"
        anchors.centerIn: parent
        spacing: 0
        activeFocusOnTab: root.screenReaderOn
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTrId("NetworkUnavailable") + " " + qsTrId("NetworkUnavailableHint")

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTrId("NetworkUnavailable")
            color: OVTheme.colors.onBrand
            font: FontScaleManager.standardFont(FontScaleManager.Title)
            Accessible.ignored: true
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            bottomPadding: 8
            text: qsTrId("NetworkUnavailableHint")
            color: OVTheme.colors.onBrand
            font: FontScaleManager.standardFont(FontScaleManager.Subheadline)
            Accessible.ignored: true
        }

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 50
            height: 50
            fillMode: Image.PreserveAspectFit
            source: ControlRules.glyphSource("wifi.slash", OVTheme.colors.onBrand)
            sourceSize.width: 50
            sourceSize.height: 50
            Accessible.ignored: true
        }
    }
}
