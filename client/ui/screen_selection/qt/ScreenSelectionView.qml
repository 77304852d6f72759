import QtQuick
import Orvanta.Foundation
import Orvanta.ScreenSelection

// The display selector of the session window: with the screen-recording permission a picture of the desk
// of displays, one tile per display, a tap choosing the shared one; without it a prompt. `viewModel` is a
// ScreenSelectionModel; one of its own is made when none is given.
Rectangle {
    id: root

    property var viewModel: null
    readonly property var model: root.viewModel !== null ? root.viewModel : ownModel.item
    readonly property bool permitted: root.model ? root.model.hasRecordingPermissions : false

    color: OVTheme.colors.window

    Loader {
        id: ownModel
        active: root.viewModel === null
        sourceComponent: Component {
            ScreenSelectionModel {}
        }
    }

    ScreenThumbnailsView {
        objectName: "screenThumbnails"
        anchors.fill: parent
        anchors.leftMargin: 60
        anchors.rightMargin: 60
        anchors.topMargin: 40
        anchors.bottomMargin: 40
        visible: root.permitted
        viewModel: root.model
        opacity: root.model && root.model.userCanSelectScreen ? 1.0 : 0.4
        onScreenSelected: (displayNumber) => root.model.selectScreen(displayNumber)
    }

    Row {
        objectName: "screenPermissionPrompt"
        anchors.centerIn: parent
        visible: !root.permitted
        spacing: 4

        Text {
            text: qsTrId("PleaseGrantScreenPermission")
            font.pixelSize: 14
            font.weight: Font.Medium
            color: OVTheme.colors.onWindow
        }
        Text {
            visible: root.model ? root.model.attendeeCount > 0 : false
            text: qsTrId("with")
            font.pixelSize: 14
            font.weight: Font.Light
            color: OVTheme.colors.onWindow
        }
        Text {
            visible: root.model ? root.model.attendeeCount > 0 : false
            text: root.model ? root.model.viewersString : ""
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.Medium
            color: OVTheme.colors.onWindow
        }
    }
}
