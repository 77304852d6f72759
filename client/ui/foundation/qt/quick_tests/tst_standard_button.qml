import QtQuick
import QtTest
import Orvanta.Foundation

TestCase {
    id: testCase
    name: "StandardButton"
    width: 400
    height: 200
    visible: true
    when: windowShown

    Component {
        id: buttonComponent
        Item {
            id: holder
            width: 400
            height: 200
            property alias button: button
            property int clicks: 0
            StandardButton {
                id: button
                x: 50
                y: 50
                label: "Allow"
                onClicked: holder.clicks += 1
            }
        }
    }

    function cleanup() {
        OVTheme.setHighContrast(false)
        mouseMove(testCase, 390, 190)
    }

    function roleColor(name) {
        return ControlRules.role(OVTheme.colors, name)
    }

    function centrePixel(holder, button) {
        const image = grabImage(holder)
        // Off the text: a few points in from the left edge, half way down.
        return image.pixel(button.x + 6, button.y + button.height / 2)
    }

    function test_colours_data() {
        const styles = [
            { name: "Primary", style: ControlRules.Primary },
            { name: "Secondary", style: ControlRules.Secondary },
            { name: "Attention", style: ControlRules.Attention },
        ]
        const rows = []
        for (const highContrast of [false, true]) {
            for (const s of styles) {
                for (const state of ["", "Hover", "Disabled"]) {
                    rows.push({
                        tag: s.name + (state || "Normal") + (highContrast ? " high contrast" : ""),
                        style: s.style, state: state, highContrast: highContrast,
                        background: "button" + s.name + state,
                        text: "onButton" + s.name + state,
                        border: "button" + s.name + state + "Border",
                    })
                }
            }
        }
        return rows
    }

    function test_colours(data) {
        OVTheme.setHighContrast(data.highContrast)
        const holder = createTemporaryObject(buttonComponent, testCase)
        const button = holder.button
        button.style = data.style
        button.enabled = data.state !== "Disabled"
        if (data.state === "Hover")
            mouseMove(button, button.width / 2, button.height / 2)
        tryVerify(function() { return button.hovered === (data.state === "Hover") })
        verify(Qt.colorEqual(button.colors.background, roleColor(data.background)))
        verify(Qt.colorEqual(button.colors.text, roleColor(data.text)))
        verify(Qt.colorEqual(button.colors.border, roleColor(data.border)))
        tryVerify(function() { return Qt.colorEqual(centrePixel(holder, button), roleColor(data.background)) })
        const image = grabImage(holder)
        // Under high contrast the border is drawn inside the bounds (and the corners are square);
        // outside it the corner pixel is the window's.
        const corner = image.pixel(button.x, button.y)
        if (data.highContrast)
            verify(Qt.colorEqual(corner, roleColor(data.border)), "corner " + corner)
        else
            verify(!Qt.colorEqual(corner, roleColor(data.background)), "corner " + corner)
    }

    function test_sizeClamp_data() {
        return [
            { tag: "narrow", offered: 20, width: 90 },
            { tag: "fits", offered: 150, width: 150 },
            { tag: "wide", offered: 500, width: 200 },
        ]
    }

    function test_sizeClamp(data) {
        const holder = createTemporaryObject(buttonComponent, testCase)
        holder.button.offeredWidth = data.offered
        compare(holder.button.width, data.width)
        compare(holder.button.height, 35)
    }

    function test_hoverPushesAndPopsTheCursor() {
        const holder = createTemporaryObject(buttonComponent, testCase)
        const button = holder.button
        compare(CursorStack.depth, 0)
        for (let i = 0; i < 2; ++i) {
            mouseMove(button, 10, 10)
            tryCompare(CursorStack, "depth", 1)
            mouseMove(testCase, 390, 190)
            tryCompare(CursorStack, "depth", 0)
        }
    }

    function test_spaceClicksOncePerPress() {
        const holder = createTemporaryObject(buttonComponent, testCase)
        const button = holder.button
        button.forceActiveFocus(Qt.TabFocusReason)
        verify(button.activeFocus)
        keyClick(Qt.Key_Space)
        tryCompare(holder, "clicks", 1)
        wait(50)
        compare(holder.clicks, 1)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Space)
        tryCompare(holder, "clicks", 3)
        // Handled: the press does not go on to the button's container.
        compare(button.activeFocus, true)
    }

    function test_clickAndAccessibility() {
        const holder = createTemporaryObject(buttonComponent, testCase)
        const button = holder.button
        mouseClick(button)
        compare(holder.clicks, 1)
        compare(button.Accessible.role, Accessible.Button)
        compare(button.Accessible.name, "Allow")
        verify(button.activeFocusOnTab)
    }

    function test_pointerLeavingClearsFocus() {
        const holder = createTemporaryObject(buttonComponent, testCase)
        const button = holder.button
        mouseMove(button, 10, 10)
        button.forceActiveFocus(Qt.TabFocusReason)
        verify(button.activeFocus)
        mouseMove(testCase, 390, 190)
        tryVerify(function() { return !button.activeFocus })
    }
}
