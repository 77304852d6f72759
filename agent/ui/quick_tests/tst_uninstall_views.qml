import QtQuick
import QtTest
import Orvanta.Foundation
import Orvanta.Tarsel

TestCase {
    id: testCase
    name: "UninstallViews"
    width: 500
    height: 300
    visible: true
    when: windowShown

    Component {
        id: confirmationComponent
        UninstallConfirmationView {}
    }

    Component {
        id: alertComponent
        UninstallAlertView {}
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
    }

    function makeConfirmation() {
        const view = createTemporaryObject(confirmationComponent, testCase)
        const content = findChild(view, "confirmationContent")
        content.forceActiveFocus()
        return { view: view, content: content,
                 closes: spy(view, "closeClicked"), confirms: spy(view, "uninstallClicked") }
    }

    function test_headerOnTheBrandColourAndButtonStyles() {
        const made = makeConfirmation()
        compare(findChild(made.view, "brandHeader").color, OVTheme.colors.brand)
        compare(findChild(made.view, "titleText").color, OVTheme.colors.onBrand)
        compare(findChild(made.view, "messageText").color, OVTheme.colors.onBrand)
        compare(findChild(made.view, "titleText").font.pixelSize, 32)
        compare(made.content.color, OVTheme.colors.window)
        compare(findChild(made.view, "closeButton").style, ControlRules.Secondary)
        compare(findChild(made.view, "uninstallButton").style, ControlRules.Primary)
        verify(made.content.width >= 400)
        verify(made.content.height >= 200)
        // The confirm button ends at the row's right edge, inside the default space.
        const confirm = findChild(made.view, "uninstallButton")
        compare(confirm.x + confirm.width, made.content.width - 16)
    }

    function test_theButtonsReportTheirChoice_data() {
        return [
            { tag: "confirm", button: "uninstallButton", confirms: 1, closes: 0 },
            { tag: "close", button: "closeButton", confirms: 0, closes: 1 },
        ]
    }

    function test_theButtonsReportTheirChoice(data) {
        const made = makeConfirmation()
        mouseClick(findChild(made.view, data.button))
        compare(made.confirms.count, data.confirms)
        compare(made.closes.count, data.closes)
    }

    function test_keys_data() {
        return [
            { tag: "escape closes", key: Qt.Key_Escape, confirms: 0, closes: 1 },
            { tag: "return presses nothing", key: Qt.Key_Return, confirms: 0, closes: 0 },
            { tag: "enter presses nothing", key: Qt.Key_Enter, confirms: 0, closes: 0 },
            { tag: "y presses nothing", key: Qt.Key_Y, confirms: 0, closes: 0 },
        ]
    }

    function test_keys(data) {
        const made = makeConfirmation()
        keyClick(data.key)
        compare(made.confirms.count, data.confirms)
        compare(made.closes.count, data.closes)
    }

    function test_spaceOnTheFocusedConfirmButtonConfirms() {
        const made = makeConfirmation()
        const confirm = findChild(made.view, "uninstallButton")
        confirm.forceActiveFocus()
        keyClick(Qt.Key_Space)
        tryCompare(made.confirms, "count", 1)
        compare(made.closes.count, 0)
    }

    function test_alertCloses_data() {
        return [
            { tag: "button", key: -1, closes: 1 },
            { tag: "return", key: Qt.Key_Return, closes: 1 },
            { tag: "escape", key: Qt.Key_Escape, closes: 1 },
            { tag: "space elsewhere", key: Qt.Key_Space, closes: 0 },
        ]
    }

    function test_alertCloses(data) {
        const alert = createTemporaryObject(alertComponent, testCase,
                                            { message: "Orvanta Tarsel is uninstalled", buttonLabel: "Close" })
        alert.forceActiveFocus()
        const closes = spy(alert, "closeClicked")
        compare(findChild(alert, "alertMessage").text, "Orvanta Tarsel is uninstalled")
        compare(findChild(alert, "alertCloseButton").label, "Close")
        if (data.key < 0)
            mouseClick(findChild(alert, "alertCloseButton"))
        else
            keyClick(data.key)
        compare(closes.count, data.closes)
    }
}
