import QtQuick
import Orvanta.Foundation

// The product lines of the About box: the product name, then "Version" with the version and build. A screen
// reader reads both as one element, the version as "Version <version> Build <build>".
Rectangle {
    id: root

    property string productName: ""
    property string versionText: ""
    property string versionAccessibilityLabel: ""

    color: OVTheme.colors.window
    implicitWidth: lines.implicitWidth
    implicitHeight: lines.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: root.productName + " " + root.versionAccessibilityLabel

    Column {
        id: lines
        spacing: 5

        Text {
            objectName: "productName"
            text: root.productName
            color: OVTheme.colors.onWindow
            font.pixelSize: 26
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "versionLine"
            text: qsTrId("AboutVersion") + " " + root.versionText
            color: OVTheme.colors.onWindowGray
            font.pixelSize: 13
        }
    }
}
