import QtQuick
import QtQuick.Controls
import Orvanta.Foundation
import Orvanta.StatusBar

// The brief activity log: collapsed, the newest line only; expanded, every line in a list that follows new
// lines while the user is at its end, with a button back to the end once the user scrolled up.
Rectangle {
    id: view

    // Anything with a `messages` list of texts (the home view's LogViewerBriefViewModel).
    required property var viewModel
    property bool collapsed: false
    property bool autoScroll: true
    readonly property var messages: view.viewModel ? view.viewModel.messages : []

    color: OVTheme.colors.logViewerBackground

    function scrollToBottom() {
        list.positionViewAtEnd()
    }

    Text {
        objectName: "collapsedLine"
        visible: view.collapsed
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        leftPadding: 4
        rightPadding: 20
        bottomPadding: 16
        text: HomeRules.collapsedText(view.messages)
        color: OVTheme.colors.onLogViewer
        font.pixelSize: 12
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    ListView {
        id: list

        objectName: "messageList"
        visible: !view.collapsed
        anchors.fill: parent
        anchors.rightMargin: 2
        anchors.bottomMargin: 10
        clip: true
        model: view.messages
        activeFocusOnTab: OVAccessibility.screenReaderEnabled
        Accessible.role: Accessible.List
        Accessible.name: qsTrId("MessageList")
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Text {
            required property string modelData

            width: ListView.view.width
            leftPadding: 4
            rightPadding: 8
            text: modelData
            color: OVTheme.colors.onLogViewer
            font.pixelSize: 12
            wrapMode: Text.Wrap
            activeFocusOnTab: OVAccessibility.screenReaderEnabled
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData
        }

        onContentYChanged: view.autoScroll = HomeRules.follows(list.contentHeight + list.originY,
                                                               list.contentY + list.height + 1)
        onCountChanged: {
            if (view.autoScroll)
                ControlRules.post(view.scrollToBottom)
        }
        onVisibleChanged: {
            if (visible) {
                view.autoScroll = true
                ControlRules.post(view.scrollToBottom)
            }
        }
    }

    Image {
        id: jumpButton

        objectName: "jumpButton"
        visible: HomeRules.showsJumpButton(view.collapsed, view.autoScroll)
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 1
        anchors.bottomMargin: 8
        width: 16
        height: 16
        sourceSize.width: 32
        sourceSize.height: 32
        source: ControlRules.glyphSource("logviewerbriefautoscroll", OVTheme.colors.onLogViewer)

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            onTapped: view.scrollToBottom()
        }
    }
}
