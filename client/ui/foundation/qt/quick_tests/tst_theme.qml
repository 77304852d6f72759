import QtQuick
import QtTest
import Orvanta.Foundation

TestCase {
    id: testCase
    name: "Theme"
    width: 200
    height: 120
    // A test case is hidden unless told otherwise, and hidden items are not drawn.
    visible: true
    when: windowShown

    Component {
        id: defaultViewComponent
        Item {
            width: 200
            height: 120
            property alias view: view
            DefaultView {
                id: view
            }
        }
    }

    Rectangle {
        id: bound
        color: OVTheme.colors.buttonPrimary
    }

    function cleanup() {
        OVTheme.setHighContrast(false)
    }

    function test_colorBindingFollowsPaletteSwitch() {
        compare(bound.color, OVTheme.colors.buttonPrimary)
        verify(!Qt.colorEqual(bound.color, "#000000"))
        OVTheme.setHighContrast(true)
        verify(OVTheme.isHighContrast)
        verify(OVTheme.colors.highContrast)
        verify(Qt.colorEqual(bound.color, "#000000"))
        OVTheme.setHighContrast(false)
        verify(!OVTheme.isHighContrast)
        compare(bound.color, OVTheme.colors.buttonPrimary)
    }

    function test_defaultViewFillsWithTheWindowColour_data() {
        return [
            { tag: "default", highContrast: false, window: "#ffffff" },
            { tag: "high contrast", highContrast: true, window: "#000000" },
        ]
    }

    function test_defaultViewFillsWithTheWindowColour(data) {
        OVTheme.setHighContrast(data.highContrast)
        const holder = createTemporaryObject(defaultViewComponent, testCase)
        verify(holder)
        compare(holder.view.width, holder.width)
        compare(holder.view.height, holder.height)
        verify(Qt.colorEqual(holder.view.color, data.window))
        // The first frame of a new item may still be on its way.
        tryVerify(function() {
            const image = grabImage(holder)
            return Qt.colorEqual(image.pixel(holder.width / 2, holder.height / 2), data.window)
                && Qt.colorEqual(image.pixel(0, 0), data.window)
        }, 2000)
    }

    function test_textsAreTheirKeys() {
        compare(qsTrId("session.ended.title"), "T:session.ended.title")
    }

    function test_fontScale() {
        const body = FontScaleManager.font(FontScaleManager.Body)
        fuzzyCompare(body.pointSize, 13.6, 0.001)
        FontScaleManager.zoomIn()
        compare(FontScaleManager.fontScale, 0.9)
        fuzzyCompare(FontScaleManager.font(FontScaleManager.Body).pointSize, 15.3, 0.001)
        FontScaleManager.resetZoom()
        compare(FontScaleManager.fontScale, 0.8)
    }
}
