import QtQuick
import Orvanta.Foundation

// The product lines of the About box: the logo and the product name, then "Version" with the version and
// build. A screen reader reads both as one element, the version as "Version <version> Build <build>".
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

        // The product's logo beside its name, as the session-code prompt shows it.
        Row {
            spacing: 8

            Image {
                objectName: "productLogo"
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                sourceSize.width: 80
                sourceSize.height: 80
                fillMode: Image.PreserveAspectFit
                source: OVTheme.logo
                Accessible.ignored: true
            }
            Text {
                objectName: "productName"
                anchors.verticalCenter: parent.verticalCenter
                text: root.productName
                color: OVTheme.colors.onWindow
                font.pixelSize: 26
                font.weight: Font.DemiBold
            }
        }
        Text {
            objectName: "versionLine"
            text: qsTrId("AboutVersion") + " " + root.versionText
            color: OVTheme.colors.onWindowGray
            font.pixelSize: 13
        }
    }
}
