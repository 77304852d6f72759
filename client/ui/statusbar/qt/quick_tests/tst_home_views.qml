import QtQuick
import QtTest
import Orvanta.Foundation
import Orvanta.StatusBar

// The initial view, a navigation entry and the brief log, drawn offscreen from plain values.
TestCase {
    id: testCase
    name: "HomeViews"
    width: 400
    height: 300
    visible: true
    when: windowShown

    Component {
        id: initialComponent
        InitialView { width: 400; height: 300 }
    }

    Component {
        id: entryComponent
        SessionViewNavigationItemView { image: "HomeIcon"; title: "Home"; width: 80 }
    }

    Component {
        id: logModelComponent
        QtObject { property var messages: [] }
    }

    Component {
        id: logComponent
        LogViewerBrief { width: 300; height: 120 }
    }

    Component {
        id: paneComponent
        Rectangle { color: "gray" }
    }

    Component {
        id: splitComponent
        SplitView { width: 400; height: 500 }
    }

    function test_initialSpinnerStaysCentredAtItsSize() {
        const view = createTemporaryObject(initialComponent, testCase)
        const spinner = findChild(view, "initialSpinner")
        compare(spinner.width, 100)
        compare(spinner.height, 100)
        compare(spinner.x, 150)
        compare(spinner.y, 100)
        compare(view.color, OVTheme.colors.brand)
        view.width = 600
        compare(spinner.x, 250)
        OVTheme.setHighContrast(true)
        compare(view.color, OVTheme.colors.brand)
        compare(spinner.foregroundColor, OVTheme.colors.onBrand)
        OVTheme.setHighContrast(false)
    }

    function test_entryColoursAndBadge() {
        const entry = createTemporaryObject(entryComponent, testCase)
        compare(entry.color, OVTheme.colors.navigation)
        entry.selected = true
        compare(entry.color, OVTheme.colors.navigationSelected)
        // Selected keeps its colours under the pointer.
        mouseMove(entry, entry.width / 2, entry.height / 2)
        tryCompare(entry, "mouseHover", true)
        compare(entry.color, OVTheme.colors.navigationSelected)
        entry.selected = false
        compare(entry.color, OVTheme.colors.navigationHover)

        const badge = findChild(findChild(entry, "navigationIcon"), "badge")
        verify(!badge.visible)
        entry.badgeText = "12"
        verify(badge.visible)
        compare(badge.value, "12")
        entry.badgeText = ""
        verify(!badge.visible)
        compare(findChild(entry, "navigationTitle").text, "Home")
    }

    function test_collapsedLogShowsOnlyTheNewestLine() {
        const model = createTemporaryObject(logModelComponent, testCase)
        const log = createTemporaryObject(logComponent, testCase, { viewModel: model, collapsed: true })
        const line = findChild(log, "collapsedLine")
        compare(line.text, "")
        model.messages = ["10:00:00.000 T:a", "10:00:01.000 T:b"]
        compare(line.text, "10:00:01.000 T:b")
        verify(line.visible)
        verify(!findChild(log, "messageList").visible)
        verify(!findChild(log, "jumpButton").visible)
    }

    function test_expandedLogFollowsNewLinesUntilTheUserScrollsUp() {
        const model = createTemporaryObject(logModelComponent, testCase)
        const log = createTemporaryObject(logComponent, testCase, { viewModel: model, collapsed: false })
        const list = findChild(log, "messageList")
        const jump = findChild(log, "jumpButton")
        // Shorter than the area: never a jump button.
        model.messages = ["l0", "l1"]
        wait(50)
        verify(!jump.visible)

        let lines = []
        for (let i = 0; i < 40; ++i)
            lines.push("line " + i)
        model.messages = lines
        tryVerify(() => list.atYEnd)
        verify(log.autoScroll)
        verify(!jump.visible)

        // Scrolled up: new lines leave the view where it is and the jump button shows.
        list.contentY = list.originY
        tryVerify(() => !log.autoScroll)
        verify(jump.visible)
        lines.push("line 40")
        model.messages = lines
        wait(50)
        compare(list.contentY, list.originY)

        mouseClick(jump)
        tryVerify(() => list.atYEnd)
        tryVerify(() => !jump.visible)
    }

    function test_theSplitViewCollapsesToFortyPointsAndBack() {
        const split = createTemporaryObject(splitComponent, testCase,
                                            { upperContent: paneComponent, lowerContent: paneComponent })
        // The upper pane gives the divider (7 points opened, 21 with the collapsed bar) its room.
        compare(split.upperHeight, 243)
        split.collapsed = true
        compare(split.lowerHeight, 40)
        compare(split.upperHeight, 439)
        // Each tab is rounded on the side it points to: the collapsed bar's up (top corners, bits 1 and 2), the
        // opened edge's down (bottom corners, bits 4 and 8), 4 points outside and 3 inside.
        const upTab = findChild(split, "collapsedTab")
        const downTab = findChild(split, "expandedTab")
        compare([upTab.outerRadius, upTab.outerCorners, upTab.innerRadius, upTab.innerCorners], [4, 3, 3, 3])
        compare([downTab.outerRadius, downTab.outerCorners, downTab.innerRadius, downTab.innerCorners],
                [4, 12, 3, 12])
        mouseClick(findChild(split, "collapsedTab"))
        compare(split.collapsed, false)
        compare(split.position, 0.5)
        mouseClick(findChild(split, "expandedTab"))
        compare(split.collapsed, true)
        compare(split.dividerPosition, -1)
    }

    // The opened log's top edge: two lines with the tab button standing in the gap between them, or, in high
    // contrast, one line across.
    function test_theOpenedEdgeLeavesTheTabButtonItsGap_data() {
        return [
            { tag: "default", highContrast: false, lines: 2 },
            { tag: "high contrast", highContrast: true, lines: 1 },
        ]
    }

    function test_theOpenedEdgeLeavesTheTabButtonItsGap(data) {
        OVTheme.setHighContrast(data.highContrast)
        const split = createTemporaryObject(splitComponent, testCase,
                                            { upperContent: paneComponent, lowerContent: paneComponent })
        const edge = findChild(split, "expandedEdge")
        const tab = findChild(split, "expandedTab")
        verify(edge.visible)
        let lines = []
        for (let i = 0; i < edge.children.length; ++i) {
            if (edge.children[i].objectName === "edgeLine")
                lines.push(edge.children[i])
        }
        lines.sort((a, b) => a.x - b.x)
        OVTheme.setHighContrast(false)
        compare(lines.length, data.lines)
        compare(lines[0].x, 0)
        compare(lines[lines.length - 1].x + lines[lines.length - 1].width, edge.width)
        if (data.highContrast)
            return
        // The gap lies under the tab button (whose border closes it), not beside it.
        const gapStart = lines[0].x + lines[0].width
        const gapEnd = lines[1].x
        verify(gapStart >= tab.x && gapStart < tab.x + tab.width, "the left line ends at " + gapStart)
        verify(gapEnd > tab.x && gapEnd <= tab.x + tab.width, "the right line starts at " + gapEnd)
    }

    // Dragging the divider moves it, never above 30 % of the height; dragged to the bottom it collapses the log.
    function test_theDividerIsDraggedAndCollapsesTheLogAtTheBottom() {
        const split = createTemporaryObject(splitComponent, testCase,
                                            { upperContent: paneComponent, lowerContent: paneComponent })
        compare(split.collapsed, false)
        const area = findChild(split, "dividerArea")
        const start = area.mapToItem(split, area.width / 2, area.height / 2)
        mouseDrag(split, start.x, start.y, 0, -300, Qt.LeftButton, Qt.NoModifier, 20)
        tryCompare(split, "position", 0.3)
        compare(split.collapsed, false)
        const again = area.mapToItem(split, area.width / 2, area.height / 2)
        mouseDrag(split, again.x, again.y, 0, 500, Qt.LeftButton, Qt.NoModifier, 20)
        tryCompare(split, "collapsed", true)
        compare(split.lowerHeight, 40)
    }
}
