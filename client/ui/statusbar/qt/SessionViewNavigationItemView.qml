import QtQuick
import Orvanta.Foundation
import Orvanta.StatusBar

// One entry of the session window's navigation: the icon (with its badge) above the title, on the colours of
// its state (selected wins over the pointer). The navigation bar adds taps, keys and the accessible traits.
Rectangle {
    id: item

    property string image: ""
    property string title: ""
    property bool selected: false
    // A text shows a badge; undefined or an empty text shows none.
    property var badgeText: undefined
    property real badgeOffset: 8
    property real imageSize: 20
    property real verticalPadding: 10
    property real horizontalPadding: 0
    readonly property bool mouseHover: hover.hovered
    readonly property var roles: HomeRules.navigationItemRoles(item.selected, item.mouseHover)
    readonly property color foreground: ControlRules.role(OVTheme.colors, item.roles.foreground)

    implicitWidth: content.implicitWidth + 2 * item.horizontalPadding
    implicitHeight: content.implicitHeight + 2 * item.verticalPadding
    color: ControlRules.role(OVTheme.colors, item.roles.background)

    Accessible.role: Accessible.Button
    Accessible.name: item.title

    Column {
        id: content

        anchors.centerIn: parent
        spacing: 0

        BadgeOverlay {
            objectName: "navigationIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            badgeText: typeof item.badgeText === "string" && item.badgeText !== "" ? item.badgeText : undefined
            size: 10
            offsetX: item.badgeOffset
            offsetY: -item.badgeOffset
            color: OVTheme.colors.red
            Accessible.ignored: true

            Image {
                width: item.imageSize
                height: item.imageSize
                sourceSize.width: item.imageSize * 2
                sourceSize.height: item.imageSize * 2
                // Glyph files are named in lower case.
                source: ControlRules.glyphSource(item.image.toLowerCase(), item.foreground)
            }
        }
        Text {
            objectName: "navigationTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: item.title
            color: item.foreground
            font.pixelSize: 11
            Accessible.ignored: true
        }
    }

    HoverHandler {
        id: hover

        cursorShape: Qt.PointingHandCursor
    }
}
