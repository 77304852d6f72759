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

    // The tip shows beside its control, never over it: on the anchor's side, centred on it. The status bar's
    // buttons anchor their focus tip at the top, the hover tips are anchored at the bottom.
    function test_tipsStayOffTheirControl_data() {
        return [
            { tag: "hover tip, bottom anchor", focus: false, anchor: Qt.point(0.5, 1), above: false },
            { tag: "hover tip, top anchor", focus: false, anchor: Qt.point(0.5, 0), above: true },
            { tag: "focus tip, top anchor", focus: true, anchor: Qt.point(0.5, 0), above: true },
            { tag: "focus tip, bottom anchor", focus: true, anchor: Qt.point(0.5, 1), above: false },
        ]
    }

    function test_tipsStayOffTheirControl(data) {
        let control
        let tip
        if (data.focus) {
            control = createTemporaryObject(focusTipComponent, testCase, { x: 150, y: 80 })
            control.options.tooltipAttachmentAnchor = data.anchor
            control.forceActiveFocus(Qt.TabFocusReason)
            tip = findChild(control, "focusTip")
        } else {
            control = createTemporaryObject(tooltipComponent, testCase, { attachmentAnchor: data.anchor })
            mouseMove(control, 10, 10)
            tryCompare(control, "showTooltip", true, 1500)
            tip = findChild(control, "hoverTip")
        }
        verify(tip !== null)
        tryCompare(tip, "visible", true)
        const frame = tip.mapToItem(control, 0, 0, tip.width, tip.height)
        if (data.above)
            verify(frame.y + frame.height <= 0, "the tip reaches into its control at " + frame.y)
        else
            verify(frame.y >= control.height, "the tip starts inside its control at " + frame.y)
        fuzzyCompare(frame.x + frame.width / 2, control.width / 2, 1)
    }

    // The control's centre is at x 80; its top at y 50 and its bottom at y 80, each 4 points from the bubble.
    function test_theArrowCrossesTheGapAtTheAnchorOnly_data() {
        return [
            { tag: "tip below", anchor: Qt.point(0.5, 1), gapY: 82 },
            { tag: "tip above", anchor: Qt.point(0.5, 0), gapY: 47 },
        ]
    }

    function test_theArrowCrossesTheGapAtTheAnchorOnly(data) {
        const control = createTemporaryObject(tooltipComponent, testCase, { attachmentAnchor: data.anchor })
        mouseMove(control, 10, 10)
        tryCompare(control, "showTooltip", true, 1500)
        waitForRendering(control)
        const image = grabImage(testCase)
        const tooltip = OVTheme.colors.tooltip
        verify(Qt.colorEqual(image.pixel(80, data.gapY), tooltip),
               "no arrow at the anchor: " + image.pixel(80, data.gapY))
        // Beside the arrow the gap shows what lies behind the tip.
        verify(!Qt.colorEqual(image.pixel(70, data.gapY), tooltip), "the gap is filled beside the arrow")
        verify(!Qt.colorEqual(image.pixel(90, data.gapY), tooltip), "the gap is filled beside the arrow")
    }

    function test_modifierGlyphs() {
        compare(ControlRules.modifierGlyphs(0x100000 | 0x20000), "Shift\u00A0+\u00A0Super")
        compare(ControlRules.modifierGlyphs(0x10000), "")
    }
}
