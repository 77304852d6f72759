import QtQuick
import Orvanta.Chat
import Orvanta.CommandAgent
import Orvanta.Foundation
import Orvanta.StatusBar

// The home pane of the session window: the command agent's banner when it needs the user, then, with chat,
// the chat pane above the brief log (collapsed to its newest line at first, opened with the tab button),
// without chat the brief log alone, opened.
Rectangle {
    id: home

    objectName: "homeView"

    required property SessionViewModel sessionViewModel
    property LogViewerBriefViewModel logViewerViewModel: ownLog
    property bool collapsed: true
    // The command agent's view model; none: the banners make their own.
    property var aiAgentViewModel: null
    // The chat pane's model, kept by the session view for the session (the unsent text lives there); none: the
    // home view makes its own while the session allows chat.
    property var chatPaneModel: null
    readonly property var chatModel: home.chatPaneModel !== null ? home.chatPaneModel : ownChatModel.item
    // The pane shown above the log while the session runs; none: the chat pane.
    property Component chatPane: null

    // The window this screen asks for.
    readonly property size windowSize: Qt.size(400, 450)
    readonly property bool resizable: false
    readonly property bool showsTitle: true

    readonly property bool chatEnabled: home.sessionViewModel.isChatEnabled

    color: ControlRules.role(OVTheme.colors, HomeRules.backgroundRole(home.collapsed))

    LogViewerBriefViewModel {
        id: ownLog
    }

    Loader {
        id: ownChatModel

        active: home.chatPaneModel === null && home.chatEnabled
        sourceComponent: Component {
            ChatPaneModel {}
        }
    }

    // The chat pane reaches the home view by its id; this linter cannot follow that.
    // qmllint disable unqualified
    Component {
        id: defaultChatPane

        ChatPane {
            viewModel: home.chatModel
            onTabButtonFocusRequested: tabButton.forceActiveFocus()
        }
    }
    // qmllint enable unqualified

    function toggleCollapsed() {
        home.collapsed = !home.collapsed
    }

    Column {
        anchors.fill: parent
        spacing: 0

        // At most one banner, the automation one first, none while the session runs no agent.
        AIAgentBanners {
            id: bannerLoader

            objectName: "agentBanner"
            width: parent.width
            viewModel: home.aiAgentViewModel
        }

        Item {
            id: logArea

            width: parent.width
            height: parent.height - bannerLoader.height

            // With chat: the chat pane over the log, divided by the tab button's line.
            Item {
                id: split

                objectName: "homeSplit"
                anchors.fill: parent
                visible: home.chatEnabled
                readonly property real logHeight: home.collapsed ? 40 : split.height * 0.5

                Rectangle {
                    objectName: "chatArea"
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: divider.top
                    color: OVTheme.colors.window

                    Loader {
                        objectName: "chatPane"
                        anchors.fill: parent
                        active: home.chatEnabled && HomeRules.showsChatPane(home.sessionViewModel.sessionState)
                        sourceComponent: home.chatPane !== null ? home.chatPane : defaultChatPane
                    }
                }

                Rectangle {
                    id: divider

                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: splitLog.top
                    height: 1
                    color: OVTheme.colors.logViewToggleBorderClosed

                    TabButton {
                        id: tabButton

                        objectName: "logTabButton"
                        anchors.right: parent.right
                        anchors.rightMargin: 30
                        anchors.bottom: parent.top
                        width: 40
                        height: 12
                        orientation: home.collapsed ? ControlRules.Up : ControlRules.Down
                        color: OVTheme.colors.logViewToggleClosed
                        borderColor: OVTheme.colors.logViewToggleBorderClosed
                        borderWidth: 1
                        // Set, not bound: the name reads as a signal handler to QML.
                        Component.onCompleted: tabButton.onSpacebarPress = home.toggleCollapsed

                        TapHandler {
                            onTapped: home.toggleCollapsed()
                        }
                    }
                }

                LogViewerBrief {
                    id: splitLog

                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: split.logHeight
                    viewModel: home.logViewerViewModel
                    collapsed: home.collapsed
                }
            }

            // Without chat: the log alone, opened.
            LogViewerBrief {
                objectName: "soleLog"
                anchors.fill: parent
                visible: !home.chatEnabled
                viewModel: home.logViewerViewModel
                collapsed: false
            }
        }
    }
}
