import QtQuick
import QtTest
import Orvanta.Foundation

TestCase {
    id: testCase
    name: "Tooltip"
    width: 400
    height: 200
    visible: true
    when: windowShown

    Component {
        id: tooltipComponent
        TooltipView {
            x: 50
            y: 50
            width: 60
            height: 30
            tip: "Files"
            hoverCursor: Qt.PointingHandCursor
            Rectangle { width: 60; height: 30; color: "gray" }
        }
    }

    Component {
        id: focusTipComponent
        Item {
            id: holder
            width: 100
            height: 40
            property alias options: options
            property var seen: []
            activeFocusOnTab: options.focusStop
            FocusOptions {
                id: options
                tooltipTip: "Press space"
                onKeyboardFocusChanged: (focused) => {
                    holder.seen.push(focused + "/" + options.showFocusTooltip)
                }
            }
        }
    }

    function cleanup() {
        mouseMove(testCase, 390, 190)
        OVAccessibility.screenReaderEnabled = false
        tryCompare(CursorStack, "depth", 0)
    }

    function test_delay_data() {
        return [
            { tag: "0.5 s then leave", rest: 500, shown: false },
            { tag: "0.75 s", rest: 750, shown: true },
        ]
    }

    function test_delay(data) {
        const tooltip = createTemporaryObject(tooltipComponent, testCase)
        mouseMove(tooltip, 10, 10)
        tryCompare(CursorStack, "depth", 1)
        verify(tooltip.waiting)
        wait(data.rest)
        if (data.shown)
            tryCompare(tooltip, "showTooltip", true, 200)
        else
            compare(tooltip.showTooltip, false)
        mouseMove(testCase, 390, 190)
        tryCompare(CursorStack, "depth", 0)
        compare(tooltip.showTooltip, false)
        verify(!tooltip.waiting)
    }

    function test_reenteringRestartsTheDelay() {
        const tooltip = createTemporaryObject(tooltipComponent, testCase)
        mouseMove(tooltip, 10, 10)
        wait(400)
        mouseMove(testCase, 390, 190)
        mouseMove(tooltip, 10, 10)
        wait(500)
        // 0.9 s after the first entry, 0.5 s after the last one.
        compare(tooltip.showTooltip, false)
        tryCompare(tooltip, "showTooltip", true, 400)
        compare(CursorStack.depth, 1)
    }

    function test_screenReaderShowsNothing() {
        OVAccessibility.screenReaderEnabled = true
        const tooltip = createTemporaryObject(tooltipComponent, testCase)
        mouseMove(tooltip, 10, 10)
        wait(900)
        compare(tooltip.showTooltip, false)
        compare(CursorStack.depth, 0)
    }

    function test_focusTip() {
        const holder = createTemporaryObject(focusTipComponent, testCase)
        holder.forceActiveFocus(Qt.TabFocusReason)
        verify(holder.options.showFocusTooltip)
        holder.focus = false
        verify(!holder.options.showFocusTooltip)
        // Told before the tip opens or closes.
        compare(holder.seen, ["true/false", "false/true"])

        OVAccessibility.screenReaderEnabled = true
        holder.forceActiveFocus(Qt.TabFocusReason)
        verify(!holder.options.showFocusTooltip)
    }

    function test_modifierGlyphs() {
        compare(ControlRules.modifierGlyphs(0x100000 | 0x20000), "\u21E7\u2318")
        compare(ControlRules.modifierGlyphs(0x10000), "")
    }
}
