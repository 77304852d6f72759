import QtQuick
import Orvanta.CommandAgent

// The home view's place for the diagnostic agent's banners: at most one, the automation banner before the
// password banner, none while the session runs no agent. `viewModel` is an AIAgentViewModel; one of its own
// is made when none is given.
Item {
    id: root

    property var viewModel: null
    readonly property var model: root.viewModel !== null ? root.viewModel : ownModel.item
    readonly property string banner: root.model ? root.model.visibleBanner : "none"

    implicitWidth: 400
    implicitHeight: root.banner === "none" ? 0 : loader.implicitHeight
    visible: root.banner !== "none"

    Loader {
        id: ownModel
        active: root.viewModel === null
        sourceComponent: Component {
            AIAgentViewModel {}
        }
    }

    Loader {
        id: loader
        width: root.width
        sourceComponent: root.banner === "terminalAutomation" ? automation
                         : root.banner === "elevatedPassword" ? password : null
    }

    // The banners reach the view model by the root's id; this linter cannot follow that.
    // qmllint disable unqualified
    Component {
        id: password
        AIAgentAdminPromptBanner {
            objectName: "elevatedPasswordBanner"
            viewModel: root.model
        }
    }

    Component {
        id: automation
        AIAgentTerminalAutomationBanner {
            objectName: "terminalAutomationBanner"
            viewModel: root.model
        }
    }
    // qmllint enable unqualified
}
