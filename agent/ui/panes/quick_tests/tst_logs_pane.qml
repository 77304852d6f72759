import QtQuick
import QtTest
import Orvanta.Tarsel.Panes

TestCase {
    id: testCase
    name: "LogsPane"
    width: 530
    height: 380
    visible: true
    when: windowShown

    Component {
        id: modelComponent
        QtObject {
            property bool enableLog: false
            property bool uploadLog: false
            property string uuid: ""
            property bool hasLogFile: true
            readonly property bool showLogsEnabled: enableLog
            property var calls: []
            function load() { calls.push("load") }
            function enableLogToggled(on) { calls.push("enable:" + on); enableLog = on }
            function uploadLogToggled(on) { calls.push("upload:" + on); uploadLog = on }
            function showLogs() { calls.push("show") }
        }
    }

    Component {
        id: paneComponent
        LogsPane { width: 530; height: 380 }
    }

    function test_switchesButtonAndUuid() {
        const model = createTemporaryObject(modelComponent, testCase)
        const pane = createTemporaryObject(paneComponent, testCase, { viewModel: model })
        const button = findChild(pane, "showLogsButton")
        verify(button.visible)
        verify(!button.enabled)
        // A device that has not connected yet has no UUID: the line says so rather than ending after "UUID:".
        compare(findChild(pane, "uuidText").text, "T:UUIDNotAssigned")
        mouseClick(findChild(pane, "enableLogToggle"))
        verify(button.enabled)
        mouseClick(button)
        mouseClick(findChild(pane, "uploadLogToggle"))
        compare(model.calls, ["load", "enable:true", "show", "upload:true"])
        model.uuid = "8b1f"
        compare(findChild(pane, "uuidText").text, "8b1f")
        model.uuid = ""
        compare(findChild(pane, "uuidText").text, "T:UUIDNotAssigned")
    }

    function test_noLogFileNoButton() {
        const model = createTemporaryObject(modelComponent, testCase, { hasLogFile: false })
        const pane = createTemporaryObject(paneComponent, testCase, { viewModel: model })
        verify(!findChild(pane, "showLogsButton").visible)
    }
}
