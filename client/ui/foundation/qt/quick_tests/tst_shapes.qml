import QtQuick
import QtTest
import Orvanta.Foundation

TestCase {
    id: testCase
    name: "Shapes"
    width: 300
    height: 200
    visible: true
    when: windowShown

    Component {
        id: badgeComponent
        BadgeOverlay {
            x: 50
            y: 50
            size: 10
            Rectangle { width: 30; height: 30; color: "gray" }
        }
    }

    Component {
        id: spinnerComponent
        SpinnerView {
            size: 20
            lineWidth: 2
        }
    }

    Component {
        id: clippedComponent
        Rectangle {
            width: 100
            height: 60
            color: "white"
            Rectangle { anchors.fill: parent; color: "blue" }
            RoundedCornerShape {
                anchors.fill: parent
                radius: 13
                corners: 12
                inverted: true
                color: "white"
            }
        }
    }

    // Inverted, the shape paints what lies outside the rounded outline: the view under it looks clipped to
    // the rounded corners it names, and only to those.
    function test_anInvertedShapeClipsTheViewUnderItToItsCorners() {
        const view = createTemporaryObject(clippedComponent, testCase)
        const image = grabImage(view)
        verify(Qt.colorEqual(image.pixel(1, 58), "white"), "bottom-left corner")
        verify(Qt.colorEqual(image.pixel(98, 58), "white"), "bottom-right corner")
        verify(Qt.colorEqual(image.pixel(1, 1), "blue"), "top-left corner stays square")
        verify(Qt.colorEqual(image.pixel(98, 1), "blue"), "top-right corner stays square")
        verify(Qt.colorEqual(image.pixel(50, 58), "blue"), "the bottom edge between the corners")
        verify(Qt.colorEqual(image.pixel(50, 30), "blue"), "the middle")
    }

    function test_badge_data() {
        return [
            { tag: "no text", text: undefined, shown: false },
            { tag: "null", text: null, shown: false },
            { tag: "empty text", text: "", shown: true },
            { tag: "count", text: "12", shown: true },
        ]
    }

    function test_badge(data) {
        const overlay = createTemporaryObject(badgeComponent, testCase,
                                              { badgeText: data.text, offsetX: 5, offsetY: -5 })
        const badge = findChild(overlay, "badge")
        compare(badge.visible, data.shown)
        // The content keeps its frame.
        compare(overlay.width, 30)
        compare(overlay.height, 30)
        if (!data.shown)
            return
        // Top-trailing corner 5 right of and 5 above the content's.
        compare(badge.x + badge.width, overlay.width + 5)
        compare(badge.y, -5)
        if (data.text === "")
            compare(badge.width, 4)
        else
            verify(badge.width > 4)
    }

    function test_spinnerStartsAtItsFirstFrame() {
        const spinner = createTemporaryObject(spinnerComponent, testCase)
        spinner.time = 0
        fuzzyCompare(spinner.startFraction, 1 / 9, 1e-9)
        fuzzyCompare(spinner.endFraction, 0.4, 1e-9)
        compare(spinner.angle, 360)
    }

    Component {
        id: hiddenSpinnerComponent
        Item {
            property alias spinner: inner
            visible: false
            SpinnerView { id: inner }
        }
    }

    // Out of sight (hidden itself or inside a hidden view) the spinner's clock stands still, and it goes on
    // once shown.
    function test_aSpinnerOutOfSightKeepsStill() {
        const hidden = createTemporaryObject(spinnerComponent, testCase, { visible: false })
        const wrapper = createTemporaryObject(hiddenSpinnerComponent, testCase)
        const shown = createTemporaryObject(spinnerComponent, testCase)
        wait(150)
        compare(hidden.time, 0)
        compare(wrapper.spinner.time, 0)
        verify(shown.time > 0)
        wrapper.visible = true
        tryVerify(() => wrapper.spinner.time > 0)
    }

    function test_spinnerMotion_data() {
        return [
            // Start waits 0.5 s, then moves for 1 s; the end waits 1 s.
            { tag: "0.25 s", time: 250, start: 1 / 9, end: 0.4, angle: 270 },
            { tag: "1 s", time: 1000, start: 1 / 9 + (1 / 3 - 1 / 9) / 2, end: 0.4, angle: 360 },
            { tag: "1.5 s", time: 1500, start: 1 / 3, end: 0.7, angle: 180 },
            { tag: "2.5 s", time: 2500, start: 1 / 3 + (1 / 9 - 1 / 3) / 2, end: 1.0, angle: 180 },
            { tag: "3.5 s", time: 3500, start: 1 / 9, end: 0.7, angle: 180 },
        ]
    }

    function test_spinnerMotion(data) {
        const spinner = createTemporaryObject(spinnerComponent, testCase)
        spinner.time = data.time
        fuzzyCompare(spinner.startFraction, data.start, 1e-9)
        fuzzyCompare(spinner.endFraction, data.end, 1e-9)
        fuzzyCompare(spinner.angle, data.angle, 1e-9)
        // Never vanishes, never closes.
        verify(spinner.endFraction - spinner.startFraction > 0)
        verify(spinner.endFraction - spinner.startFraction < 1)
    }
}
