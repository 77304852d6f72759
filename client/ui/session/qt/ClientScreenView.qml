import QtQuick
import Orvanta.Foundation
import Orvanta.Session

// The frame around every screen of the main window: the title-bar row (room for the window's buttons, the
// high-contrast switch and, for some screens, the application's name) above the screen. When
// the screen appears it asks the window for its size and whether it may be resized.
Item {
    id: frame

    required property SessionViewModels viewModels
    // The screen's name as ClientScreenModel.screen gives it.
    required property string screen
    // The screen's file and its initial properties; no file: the plain window fill.
    property string contentSource: ""
    property var contentProperties: ({})
    // The screen shown in the frame.
    readonly property var contentItem: contentSource === "" ? fill : loader.item

    readonly property var traits: SessionRules.screenTraits(screen)
    readonly property bool showsTitle: traits.showsTitle
    readonly property alias titleBar: titleRow
    readonly property alias highContrastButton: highContrastButton

    function toggleHighContrast() {
        OVTheme.setHighContrast(!OVTheme.isHighContrast)
    }

    Component.onCompleted: {
        if (frame.contentSource === "")
            frame.viewModels.screenAppeared(frame.screen)
        else
            loader.setSource(frame.contentSource, frame.contentProperties)
    }

    // The window manager draws the window's own title bar above the content: the row takes its own room here
    // instead of lying over the screen's top.
    Item {
        id: screenArea
        anchors.top: titleRow.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        DefaultView {
            id: fill
            visible: frame.contentSource === ""
        }
    }

    Loader {
        id: loader
        anchors.fill: screenArea
        // Above the title row: what a screen shows past its top (the tip of a focused status-bar button) is
        // not hidden behind the row's buttons.
        z: 1
        // The screen's requests to the window, each time a screen appears.
        onLoaded: frame.viewModels.screenAppeared(frame.screen)
    }

    Row {
        id: titleRow

        objectName: "titleBar"
        x: 0
        y: 0
        width: parent.width
        height: SessionRules.titleBarHeight(false, 0, 0)
        spacing: 8

        // The window's own buttons on the leading edge.
        Item {
            width: 41 - titleRow.spacing
            height: 1
        }

        Item {
            id: highContrastButton

            objectName: "highContrastButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            activeFocusOnTab: highContrastFocus.focusStop
            Keys.onSpacePressed: (event) => highContrastFocus.spacePressed(event)

            Accessible.role: Accessible.Button
            Accessible.name: qsTrId("ToggleHighContrastTheme")
            Accessible.description: OVTheme.isHighContrast ? qsTrId("brieflog-high-contrast-enabled")
                                                           : qsTrId("brieflog-high-contrast-disabled")
            Accessible.onPressAction: frame.toggleHighContrast()

            Image {
                anchors.fill: parent
                source: ControlRules.glyphSource("icon-high-contrast", OVTheme.colors.onWindowHeader)
                sourceSize.width: 24
                sourceSize.height: 24
                Accessible.ignored: true
            }

            MouseArea {
                anchors.fill: parent
                onClicked: frame.toggleHighContrast()
            }

            TooltipView {
                anchors.fill: parent
                tip: qsTrId("ToggleHighContrastTheme")
            }

            FocusOptions {
                id: highContrastFocus
                isButton: true
                spaceAction: function() { frame.toggleHighContrast() }
            }
        }
    }

    Text {
        objectName: "appTitle"
        visible: frame.showsTitle
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: titleRow.verticalCenter
        text: OVTheme.appName
        font.pixelSize: 18
        color: OVTheme.colors.onWindowHeader
    }
}
