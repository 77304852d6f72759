import QtQuick
import QtTest
import Orvanta.Foundation
import Orvanta.Session
import Orvanta.SessionTest

TestCase {
    id: testCase
    name: "SessionControls"
    width: 400
    height: 500
    visible: true
    when: windowShown

    Component {
        id: loopsComponent
        SessionTestLoops {}
    }

    Component {
        id: agentComponent
        AgentView {}
    }

    Component {
        id: radioComponent
        RadioButton {
            width: 300
        }
    }

    Component {
        id: urlComponent
        CopyableURLRow {
            width: 300
        }
    }

    SignalSpy {
        id: clickSpy
        signalName: "clicked"
    }

    function test_agentIndicatorCountsTheTechnicians_data() {
        return [
            { tag: "none", count: 0, text: "T:statusbar-tooltip-no-agents", badge: undefined,
              role: "onWindowGrayIcon" },
            { tag: "one", count: 1, text: "T:statusbar-tooltip-agent-connected", badge: undefined,
              role: "onWindowGrayIconActive" },
            { tag: "three", count: 3, text: "T:statusbar-tooltip-multiple-agents", badge: "3",
              role: "onWindowGrayIconActive" }
        ]
    }

    function test_agentIndicatorCountsTheTechnicians(data) {
        const agent = createTemporaryObject(agentComponent, testCase, { viewersCount: data.count })
        compare(agent.Accessible.name, data.text)
        compare(agent.Accessible.description, data.text)
        compare(agent.badgeText, data.badge)
        compare(agent.indicator.iconRole, data.role)
    }

    function test_theBadgeFollowsTheCount() {
        const agent = createTemporaryObject(agentComponent, testCase, { viewersCount: 2 })
        compare(agent.badgeText, "2")
        agent.viewersCount = 3
        compare(agent.badgeText, "3")
        agent.viewersCount = 1
        compare(agent.badgeText, undefined)
    }

    function test_aRadioRowIsClickedAnywhereAndReadsItsOwnTitle() {
        const row = createTemporaryObject(radioComponent, testCase,
                                          { title: "Keep", accessibilityTitle: "Keep it", isSelected: true })
        clickSpy.clear()
        clickSpy.target = row
        // The empty space right of the title.
        mouseClick(row, row.width - 4, row.height / 2)
        compare(clickSpy.count, 1)
        compare(row.Accessible.name, "Keep it")
        row.accessibilityTitle = ""
        compare(row.Accessible.name, "Keep")
        compare(findChild(row, "dot").visible, true)
        compare(findChild(row, "ring").border.color, OVTheme.colors.onWindow)
        row.isSelected = false
        compare(findChild(row, "dot").visible, false)
        compare(findChild(row, "ring").border.color, OVTheme.colors.checkboxBorderActive)
        row.isDestructive = true
        compare(findChild(row, "ring").border.color, OVTheme.colors.onWindowDanger)
    }

    function test_copyingShowsTheCheckMarkUntilTheEarliestResetRuns() {
        const loops = createTemporaryObject(loopsComponent, testCase)
        const row = createTemporaryObject(urlComponent, testCase,
                                          { viewModels: loops.viewModels, url: "https://rec.example/a" })
        row.copy()
        compare(row.copied, true)
        wait(1500)
        row.copy()
        compare(row.copied, true)
        // The first copy's reset turns the mark back 0.5 s after the second copy.
        tryCompare(row, "copied", false, 1500)
        compare(row.resetsDue.length, 1)
    }
}
