import QtQuick
import Orvanta.Chat
import Orvanta.CommandAgent
import Orvanta.Foundation
import Orvanta.StatusBar

// The home pane of the session window: the command agent's banner when it needs the user, then, with chat,
// the chat pane above the brief log in a split view (the log collapsed to its newest line at first, opened with
// the tab button or by dragging the divider), without chat the brief log alone, opened.
Rectangle {
    id: home

    objectName: "homeView"

    required property SessionViewModel sessionViewModel
    property LogViewerBriefViewModel logViewerViewModel: ownLog
    // The brief log shows only its newest line below the chat; the split view's tab button and divider change it.
    property alias collapsed: split.collapsed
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

    // The session's view model goes before this view when the window closes.
    readonly property bool chatEnabled: home.sessionViewModel ? home.sessionViewModel.isChatEnabled : false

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
            onTabButtonFocusRequested: split.focusTabButton()
        }
    }
    // qmllint enable unqualified

    // The main window was shown: the split view settles its divider for the window's height.
    function mainWindowPresented() {
        split.mainWindowPresented()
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

            // With chat: the chat pane over the log, with a divider that can be dragged and a tab button that
            // collapses the log to its newest line and opens it again.
            SplitView {
                id: split

                objectName: "homeSplit"
                anchors.fill: parent
                visible: home.chatEnabled
                collapsed: true
                dividerColor: OVTheme.colors.logViewToggleClosed
                dividerBorderColor: OVTheme.colors.logViewToggleBorderClosed
                // The split view makes its two parts from these components inside this file's scope.
                // qmllint disable unqualified
                upperContent: Component {
                    Rectangle {
                        objectName: "chatArea"
                        color: OVTheme.colors.window

                        Loader {
                            objectName: "chatPane"
                            anchors.fill: parent
                            active: home.chatEnabled
                                    && HomeRules.showsChatPane(home.sessionViewModel.sessionState)
                            sourceComponent: home.chatPane !== null ? home.chatPane : defaultChatPane
                        }
                    }
                }
                lowerContent: Component {
                    LogViewerBrief {
                        viewModel: home.logViewerViewModel
                        collapsed: home.collapsed
                    }
                }
                // qmllint enable unqualified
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
