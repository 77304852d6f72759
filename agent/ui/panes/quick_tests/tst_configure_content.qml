import QtQuick
import QtTest
import Orvanta.Tarsel

// The configure window's content with the real panes and their models (on an empty environment: no storage,
// no loop), as the window shows them.
TestCase {
    id: testCase
    name: "ConfigureContent"
    width: 670
    height: 380
    visible: true
    when: windowShown

    Component {
        id: modelComponent
        QtObject {
            property var toasts: []
            property bool developmentMode: false
            property string versionLabel: "Version 1.0.1"
            // What the status bar reads: a fake without them made its bindings assign undefined.
            property string sessionStatusText: "not running"
            property string sessionIcon: "icon-bar-screen-sharing-red"
            property string agentStatusText: "Awaiting group key..."
            property bool agentBusy: false
            property bool showsRetry: false
            function showConnectionStatus() {}
            function revalidateStoredGroupKey() {}
            function versionLabelClicked(shift, meta, control) {}
        }
    }

    Component {
        id: viewComponent
        ContentView {}
    }

    function test_eachSidebarItemShowsItsPane() {
        const model = createTemporaryObject(modelComponent, testCase)
        const view = createTemporaryObject(viewComponent, testCase, { viewModel: model, showsPanes: true })
        const pane = findChild(view, "pane")
        tryVerify(() => pane.item !== null)
        verify(findChild(pane.item, "groupKeyEntry") !== null)
        compare(findChild(pane.item, "statusText").text, "T:Waiting for group key...")
        verify(!findChild(view, "detailText").visible)

        mouseClick(findChild(view, "sidebarItem_security"))
        tryVerify(() => findChild(pane.item, "saveButton") !== null)
        verify(!findChild(pane.item, "saveButton").enabled)
        compare(findChild(pane.item, "methodText").text, "T:None")

        mouseClick(findChild(view, "sidebarItem_logs"))
        tryVerify(() => findChild(pane.item, "uuidText") !== null)
        verify(!findChild(pane.item, "showLogsButton").visible)
    }
}
