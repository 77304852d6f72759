import QtQuick
import QtTest
import Orvanta.Tarsel

TestCase {
    id: testCase
    name: "ContentView"
    width: 670
    height: 380
    visible: true
    when: windowShown

    // The view model's face as the views read it; its rules are the C++ view model's and tested there.
    Component {
        id: modelComponent
        QtObject {
            property var toasts: []
            property bool developmentMode: false
            property string sessionStatusText: "not running. Check group key"
            property string sessionIcon: "icon-bar-screen-sharing-red"
            property string agentStatusText: "Awaiting group key..."
            property bool agentBusy: true
            property bool showsRetry: false
            property string versionLabel: "Version 1.4.2.87"
            property int statusClicks: 0
            property int retries: 0
            property var clicks: []
            function showConnectionStatus() { statusClicks += 1 }
            function revalidateStoredGroupKey() { retries += 1 }
            function versionLabelClicked(shift, meta, control) { clicks.push([shift, meta, control]) }
        }
    }

    Component {
        id: viewComponent
        ContentView {}
    }

    function makeView() {
        const model = createTemporaryObject(modelComponent, testCase)
        const view = createTemporaryObject(viewComponent, testCase, { viewModel: model })
        return { model: model, view: view }
    }

    function test_settingsIsPreselected() {
        const made = makeView()
        compare(made.view.selectedItem, "settings")
        compare(findChild(made.view, "detailText").text, "Settings")
        mouseClick(findChild(made.view, "sidebarItem_logs"))
        compare(made.view.selectedItem, "logs")
        compare(findChild(made.view, "detailText").text, "Logs")
        // A window opened anew starts on Settings again.
        compare(makeView().view.selectedItem, "settings")
    }

    function test_theNewestToastIsShown() {
        const made = makeView()
        const strip = findChild(made.view, "toastStrip")
        verify(!strip.visible)
        made.model.toasts = ["first", "second"]
        verify(strip.visible)
        compare(findChild(made.view, "toastText").text, "second")
        made.model.toasts = ["first"]
        compare(findChild(made.view, "toastText").text, "first")
        made.model.toasts = []
        verify(!strip.visible)
    }

    function test_theToolbarFollowsDevelopmentMode() {
        const made = makeView()
        const status = findChild(made.view, "statusView")
        verify(!status.visible)
        compare(findChild(made.view, "toolbar").height, 0)
        made.model.developmentMode = true
        verify(status.visible)
        verify(findChild(made.view, "toolbar").height > 0)
        compare(findChild(status, "agentStatus").text, "Awaiting group key...")
        verify(findChild(status, "agentSpinner").visible)
        verify(!findChild(status, "retryButton").visible)
        made.model.showsRetry = true
        made.model.agentBusy = false
        verify(findChild(status, "retryButton").visible)
        verify(!findChild(status, "agentSpinner").visible)
        mouseClick(findChild(status, "retryButton"))
        compare(made.model.retries, 1)
        mouseClick(findChild(status, "infoButton"))
        compare(made.model.statusClicks, 1)
    }

    function test_theVersionLabelPassesTheModifiers() {
        const made = makeView()
        const label = findChild(made.view, "versionLabel")
        compare(label.text, "Version 1.4.2.87")
        mouseClick(label)
        mouseClick(label, 2, 2, Qt.LeftButton, Qt.ShiftModifier | Qt.MetaModifier)
        mouseClick(label, 2, 2, Qt.LeftButton, Qt.ShiftModifier | Qt.ControlModifier)
        compare(made.model.clicks, [[false, false, false], [true, true, false], [true, false, true]])
    }
}
