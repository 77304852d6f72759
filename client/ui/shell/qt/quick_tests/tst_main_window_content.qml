import QtQuick
import QtTest
import Orvanta.Shell
import Orvanta.SessionTest

TestCase {
    id: testCase
    name: "MainWindowContent"
    width: 400
    height: 300
    visible: true
    when: windowShown

    Component {
        id: contentComponent
        MainWindowContent {
            width: 400
            height: 300
        }
    }

    Component {
        id: commandsComponent
        ShellCommandsModel {}
    }

    Component {
        id: loopsComponent
        SessionTestLoops {}
    }

    SignalSpy {
        id: triggeredSpy
        signalName: "triggered"
    }

    function make(usedInTarsel) {
        const commands = createTemporaryObject(commandsComponent, testCase, { usedInTarsel: usedInTarsel })
        const loops = createTemporaryObject(loopsComponent, testCase)
        const content = createTemporaryObject(contentComponent, testCase,
                                              { commands: commands, viewModels: loops.viewModels })
        verify(content)
        triggeredSpy.clear()
        triggeredSpy.target = commands
        return content
    }

    function menuLabels(menu) {
        const labels = []
        for (let i = 0; i < menu.count; ++i)
            labels.push(menu.itemAt(i).text)
        return labels
    }

    function test_theMenuHoldsTheCommandsOfEachKindOfCopy_data() {
        return [
            { tag: "own copy", usedInTarsel: false, labels: ["T:AboutOrvanta", "T:CheckForUpdates \u2026", "T:Quit"] },
            { tag: "inside the agent", usedInTarsel: true, labels: ["T:AboutOrvanta", "T:Quit"] }
        ]
    }

    function test_theMenuHoldsTheCommandsOfEachKindOfCopy(data) {
        const content = make(data.usedInTarsel)
        compare(menuLabels(content.menu), data.labels)
    }

    function test_choosingAnItemRunsItsCommand() {
        const content = make(false)
        content.menu.itemAt(0).triggered()
        content.menu.itemAt(2).triggered()
        compare(triggeredSpy.count, 2)
        compare(triggeredSpy.signalArguments[0][0], "about")
        compare(triggeredSpy.signalArguments[1][0], "quit")
    }

    function test_theQuitKeyRunsQuit() {
        const content = make(false)
        content.forceActiveFocus()
        keyClick(Qt.Key_Q, Qt.ControlModifier)
        compare(triggeredSpy.count, 1)
        compare(triggeredSpy.signalArguments[0][0], "quit")
    }

    function test_theRootViewFillsTheWindowBelowTheMenu() {
        const content = make(false)
        compare(content.rootView.width, 400)
        verify(content.rootView.height > 0 && content.rootView.height <= 300)
        compare(content.rootView.y + content.rootView.height, 300)
    }
}
