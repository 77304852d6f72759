import QtQuick
import QtTest
import Orvanta.Foundation

TestCase {
    id: testCase
    name: "Controls"
    width: 400
    height: 200
    visible: true
    when: windowShown

    Component {
        id: checkboxComponent
        CheckboxToggle {
            x: 20
            y: 20
            text: "Delete downloaded files"
        }
    }

    Component {
        id: tabComponent
        Item {
            id: holder
            width: 200
            height: 100
            property alias tab: tab
            property int spaces: 0
            property bool passedOn: false
            Keys.onSpacePressed: holder.passedOn = true
            TabButton {
                id: tab
                x: 20
                y: 20
                width: 40
                height: 20
                color: "#FFFFFF"
                borderColor: "#FF0000"
                borderWidth: 1
            }
        }
    }

    function cleanup() {
        OVTheme.setHighContrast(false)
        OVAccessibility.screenReaderEnabled = false
    }

    function test_checkboxToggles_data() {
        return [
            { tag: "click", how: "click" },
            { tag: "space", how: "space" },
            { tag: "accessible", how: "accessible" },
        ]
    }

    function test_checkboxToggles(data) {
        const box = createTemporaryObject(checkboxComponent, testCase)
        const toggled = createTemporaryObject(signalSpyComponent, testCase, { target: box, signalName: "toggled" })
        compare(box.Accessible.role, Accessible.CheckBox)
        compare(box.Accessible.name, "Delete downloaded files")
        verify(box.Accessible.checkable)
        for (const expected of [true, false]) {
            if (data.how === "click") {
                mouseClick(box, 7, box.height / 2)
            } else if (data.how === "space") {
                box.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Space)
            } else {
                box.toggle()
            }
            tryCompare(box, "checked", expected)
            compare(box.Accessible.checked, expected)
            compare(findChild(box, "mark").visible, expected)
        }
        compare(toggled.count, 2)
    }

    function test_checkboxColours_data() {
        return [
            { tag: "default", chat: false, agents: true, tint: undefined,
              fill: "checkboxActive", border: "checkboxBorderActive", mark: "checkboxMarkActive", box: 14 },
            { tag: "tinted", chat: false, agents: true, tint: "#FF0000",
              fill: "checkboxActive", border: "", mark: "", box: 14 },
            { tag: "chat with agents", chat: true, agents: true, tint: undefined,
              fill: "checkboxActive", border: "checkboxBorderActive", mark: "checkboxMarkActive", box: 16 },
            { tag: "chat without agents", chat: true, agents: false, tint: undefined,
              fill: "checkboxDisabled", border: "checkboxBorderDisabled", mark: "checkboxMarkDisabled", box: 16 },
        ]
    }

    function test_checkboxColours(data) {
        for (const highContrast of [false, true]) {
            OVTheme.setHighContrast(highContrast)
            const box = createTemporaryObject(checkboxComponent, testCase,
                                              { chat: data.chat, sessionHasAgents: data.agents, tint: data.tint })
            const palette = OVTheme.colors
            verify(Qt.colorEqual(box.look.fill, ControlRules.role(palette, data.fill)))
            const border = data.border ? ControlRules.role(palette, data.border) : data.tint
            const mark = data.mark ? ControlRules.role(palette, data.mark) : data.tint
            verify(Qt.colorEqual(box.look.border, border))
            verify(Qt.colorEqual(box.look.mark, mark))
            compare(findChild(box, "box").width, data.box)
            // The border lies inside the box.
            tryVerify(function() {
                const image = grabImage(box)
                return Qt.colorEqual(image.pixel(0, box.height / 2), border)
                    && Qt.colorEqual(image.pixel(data.box / 2, box.height / 2), box.look.fill)
            })
        }
    }

    function test_chatCheckboxWithoutAgentsIgnoresInput() {
        const box = createTemporaryObject(checkboxComponent, testCase, { chat: true, sessionHasAgents: false })
        verify(!box.enabled)
        mouseClick(box, 8, box.height / 2)
        box.toggle()
        wait(20)
        compare(box.checked, false)
        box.sessionHasAgents = true
        verify(box.enabled)
        mouseClick(box, 8, box.height / 2)
        tryCompare(box, "checked", true)
    }

    function test_tabButtonAccessibleValue_data() {
        return [
            { tag: "up", orientation: ControlRules.Up, value: "T:Collapsed", chevronTop: 6 },
            { tag: "down", orientation: ControlRules.Down, value: "T:Expanded", chevronTop: 5 },
        ]
    }

    function test_tabButtonAccessibleValue(data) {
        const holder = createTemporaryObject(tabComponent, testCase)
        const tab = holder.tab
        tab.orientation = data.orientation
        compare(tab.Accessible.role, Accessible.Button)
        compare(tab.Accessible.name, "T:BriefLog")
        compare(tab.Accessible.description, data.value)
        const chevron = findChild(tab, "chevron")
        compare(chevron.y, data.chevronTop)
        compare(chevron.width, 20)
        compare(chevron.height, 12)
        // The border shows on three sides; the attached edge has none.
        tryVerify(function() {
            const image = grabImage(tab)
            const top = image.pixel(20, 0)
            const bottom = image.pixel(20, 19)
            const side = image.pixel(0, 10)
            const up = data.orientation === ControlRules.Up
            return Qt.colorEqual(side, "#FF0000")
                && Qt.colorEqual(top, up ? "#FF0000" : "#FFFFFF")
                && Qt.colorEqual(bottom, up ? "#FFFFFF" : "#FF0000")
        })
    }

    function test_tabButtonSpaceIsConsumed() {
        const holder = createTemporaryObject(tabComponent, testCase)
        const tab = holder.tab
        tab.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        wait(20)
        // Without an action the press does nothing and is not passed on.
        verify(!holder.passedOn)
        tab.onSpacebarPress = function() { holder.spaces += 1 }
        keyClick(Qt.Key_Space)
        tryCompare(holder, "spaces", 1)
        verify(!holder.passedOn)
    }

    function test_forceFocusTakesFocusAfterShowing() {
        const plain = createTemporaryObject(tabComponent, testCase)
        const forced = createTemporaryQmlObject(
            "import QtQuick; import Orvanta.Foundation; TabButton { width: 40; height: 20; forceFocus: true }",
            testCase)
        // One turn of the main queue after it is made, not during.
        verify(!forced.activeFocus)
        tryVerify(function() { return forced.activeFocus })
        verify(!plain.tab.activeFocus)
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }
}
