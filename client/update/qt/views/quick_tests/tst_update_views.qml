import QtQuick
import QtTest
import Orvanta.Foundation
import Orvanta.Update

TestCase {
    id: testCase
    name: "UpdateViews"
    width: 500
    height: 700
    visible: true
    when: windowShown

    Component {
        id: updaterView
        AppUpdaterView {
            width: 450
            height: 200
        }
    }

    Component {
        id: removalDialog
        RemoveExistingAppsDialog {}
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
    }

    function cleanup() {
        OVTheme.setHighContrast(false)
    }

    function makeView(state) {
        const view = createTemporaryObject(updaterView, testCase,
                                           { title: "Orvanta Update", label: "A new version", updaterState: state })
        return { view: view, presses: spy(view, "pressed") }
    }

    function test_eachStateShowsItsButtonsOnItsBackground_data() {
        return [
            { tag: "update available", state: UpdateRules.UpdateAvailable, buttons: ["skip", "later", "install"],
              background: "window", row: true },
            { tag: "downloading", state: UpdateRules.Downloading, buttons: [], background: "brand", row: false },
            { tag: "extracting", state: UpdateRules.Extracting, buttons: [], background: "brand", row: false },
            { tag: "ready to install", state: UpdateRules.ReadyToInstall, buttons: ["close"], background: "window",
              row: true },
            { tag: "error", state: UpdateRules.Error, buttons: ["ok"], background: "window", row: true },
            { tag: "not found", state: UpdateRules.UpdateNotFound, buttons: [], background: "window", row: true },
        ]
    }

    function test_eachStateShowsItsButtonsOnItsBackground(data) {
        const made = makeView(data.state)
        compare(findChild(made.view, "background").color, OVTheme.colors[data.background])
        compare(findChild(made.view, "header").color, OVTheme.colors.brand)
        compare(findChild(made.view, "buttonRow").visible, data.row)
        for (const role of ["skip", "later", "install", "close", "ok"])
            compare(findChild(made.view, role + "Button") !== null, data.buttons.indexOf(role) >= 0, role)
        compare(findChild(made.view, "titleText").color, OVTheme.colors.onBrand)
        compare(findChild(made.view, "titleText").font.pixelSize, 32)
        verify(made.view.implicitHeight >= (data.row ? 200 : 120))
        if (!data.row) {
            // Progress: the texts stand in the middle of the brand colour.
            const title = findChild(made.view, "titleText")
            const top = title.mapToItem(made.view, 0, 0).y
            const label = findChild(made.view, "labelText")
            const bottom = made.view.height - label.mapToItem(made.view, 0, label.height).y
            verify(Math.abs(top - bottom) <= 1, "top " + top + " bottom " + bottom)
        }
    }

    function test_buttonsHaveTheirTextsAndStyles() {
        const made = makeView(UpdateRules.UpdateAvailable)
        const skip = findChild(made.view, "skipButton")
        const install = findChild(made.view, "installButton")
        compare(findChild(skip, "buttonLabel").text, "T:ButtonSkipVersion")
        compare(findChild(findChild(made.view, "laterButton"), "buttonLabel").text, "T:ButtonNo")
        compare(findChild(install, "buttonLabel").text, "T:ButtonYes")
        compare(findChild(skip, "buttonBackground").color, OVTheme.colors.buttonSecondary)
        compare(findChild(install, "buttonBackground").color, OVTheme.colors.buttonPrimary)
        compare(findChild(install, "buttonLabel").color, OVTheme.colors.onButtonPrimary)
        compare(skip.height, 30)
        // Skip stands at the left, later and install at the right.
        const later = findChild(made.view, "laterButton")
        verify(skip.mapToItem(made.view, 0, 0).x < made.view.width / 2)
        verify(later.mapToItem(made.view, 0, 0).x > made.view.width / 2)
        verify(install.mapToItem(made.view, 0, 0).x > later.mapToItem(made.view, 0, 0).x)
        // A lone button is centred.
        const error = makeView(UpdateRules.Error)
        const ok = findChild(error.view, "okButton")
        fuzzyCompare(ok.mapToItem(error.view, 0, 0).x + ok.width / 2, error.view.width / 2, 1)
    }

    function test_clickAndSpaceReportTheButton_data() {
        return [
            { tag: "skip", state: UpdateRules.UpdateAvailable, role: "skip" },
            { tag: "later", state: UpdateRules.UpdateAvailable, role: "later" },
            { tag: "install", state: UpdateRules.UpdateAvailable, role: "install" },
            { tag: "close", state: UpdateRules.ReadyToInstall, role: "close" },
            { tag: "ok", state: UpdateRules.Error, role: "ok" },
        ]
    }

    function test_clickAndSpaceReportTheButton(data) {
        const made = makeView(data.state)
        const button = findChild(made.view, data.role + "Button")
        mouseClick(button)
        compare(made.presses.count, 1)
        compare(made.presses.signalArguments[0][0], data.role)
        button.forceActiveFocus()
        keyClick(Qt.Key_Space)
        tryCompare(made.presses, "count", 2)
        compare(made.presses.signalArguments[1][0], data.role)
    }

    function test_returnAndEscapePressNothing_data() {
        return [
            { tag: "update available", state: UpdateRules.UpdateAvailable, focus: "installButton" },
            { tag: "ready to install", state: UpdateRules.ReadyToInstall, focus: "closeButton" },
            { tag: "error", state: UpdateRules.Error, focus: "okButton" },
            { tag: "downloading", state: UpdateRules.Downloading, focus: "" },
        ]
    }

    function test_returnAndEscapePressNothing(data) {
        const made = makeView(data.state)
        if (data.focus !== "")
            findChild(made.view, data.focus).forceActiveFocus()
        else
            made.view.forceActiveFocus()
        for (const key of [Qt.Key_Return, Qt.Key_Enter, Qt.Key_Escape])
            keyClick(key)
        wait(50)
        compare(made.presses.count, 0)
    }

    function test_highContrastSquaresNoCornerButAddsBorders() {
        const made = makeView(UpdateRules.UpdateAvailable)
        const install = findChild(made.view, "installButton")
        verify(!findChild(install, "buttonBorder").visible)
        OVTheme.setHighContrast(true)
        verify(findChild(install, "buttonBorder").visible)
        compare(findChild(install, "buttonBorder").border.color, OVTheme.colors.buttonPrimaryBorder)
        compare(findChild(install, "buttonBackground").radius, 6)
        OVTheme.setHighContrast(false)
        verify(!findChild(install, "buttonBorder").visible)
    }

    function test_theLabelIsPlainTextAndWraps() {
        // Versions in the label come from the feed: markup stays visible text.
        const made = makeView(UpdateRules.UpdateAvailable)
        const markup = "<img src=\"https://example.invalid/x.png\"><a href=\"file:///etc\">5.2.1</a> "
                       + "and a long line that cannot fit into a single line of four hundred and fifty points"
        made.view.label = markup
        const label = findChild(made.view, "labelText")
        compare(label.textFormat, Text.PlainText)
        compare(label.text, markup)
        verify(label.lineCount > 1)
    }

    // The removal dialog.

    function makeDialog(paths) {
        const dialog = createTemporaryObject(removalDialog, testCase, {
            paths: paths, message: "Remove the other copies?", visibleScreenHeight: 1000, opensFolders: false })
        // Rows are placed when the scene is next laid out.
        waitForRendering(dialog)
        return { dialog: dialog, answers: spy(dialog, "answered"), reveals: spy(dialog, "revealed") }
    }

    function test_rowsAreNumberedInOrderAndRevealTheirFolder() {
        const made = makeDialog(["/opt/orvanta/Orvanta", "/home/ann/Apps/Orvanta", "/srv/old/Orvanta"])
        compare(findChild(findChild(made.dialog, "pathRow0"), "pathText").text, "1. /opt/orvanta/Orvanta")
        compare(findChild(findChild(made.dialog, "pathRow2"), "pathText").text, "3. /srv/old/Orvanta")
        mouseClick(findChild(findChild(made.dialog, "pathRow1"), "revealButton"))
        compare(made.reveals.count, 1)
        compare(made.reveals.signalArguments[0][0], "/home/ann/Apps")
        compare(made.answers.count, 0)
    }

    function test_buttonsAndKeysAnswer_data() {
        return [
            { tag: "click remove", click: "removeButton", answer: true },
            { tag: "click cancel", click: "cancelButton", answer: false },
            { tag: "return", key: Qt.Key_Return, answer: true },
            { tag: "escape", key: Qt.Key_Escape, answer: false },
        ]
    }

    function test_buttonsAndKeysAnswer(data) {
        const made = makeDialog(["/opt/orvanta/Orvanta"])
        made.dialog.forceActiveFocus()
        if (data.click)
            mouseClick(findChild(made.dialog, data.click))
        else
            keyClick(data.key)
        compare(made.answers.count, 1)
        compare(made.answers.signalArguments[0][0], data.answer)
    }

    function test_manyPathsScrollAboveTheButtons() {
        const paths = []
        for (let i = 0; i < 60; ++i)
            paths.push("/opt/orvanta/copy-" + i + "/Orvanta")
        const made = makeDialog(paths)
        tryCompare(made.dialog, "height", 620)
        const area = findChild(made.dialog, "buttonArea")
        compare(area.mapToItem(made.dialog, 0, area.height).y, made.dialog.height)
        verify(findChild(made.dialog, "scrollArea").contentHeight > findChild(made.dialog, "scrollArea").height)
        compare(findChild(made.dialog, "removeButton").Accessible.description, "T:RemoveExisitingCopiesOfApHint")
    }

    function test_noPathsShowsNoRows() {
        const made = makeDialog([])
        compare(findChild(made.dialog, "pathRow0"), null)
        compare(made.dialog.height, 360)
        compare(findChild(made.dialog, "messageText").text, "Remove the other copies?")
    }

    function test_screenReaderMakesMessageAndRowsFocusStops_data() {
        return [
            { tag: "screen reader on", on: true },
            { tag: "screen reader off", on: false },
        ]
    }

    function test_screenReaderMakesMessageAndRowsFocusStops(data) {
        const made = makeDialog(["/opt/a/Orvanta", "/opt/b/Orvanta"])
        made.dialog.voiceOverEnabled = data.on
        compare(findChild(made.dialog, "messageText").activeFocusOnTab, data.on)
        compare(findChild(findChild(made.dialog, "pathRow1"), "pathText").activeFocusOnTab, data.on)
        // The buttons are announced with their labels and hints either way.
        const cancel = findChild(made.dialog, "cancelButton")
        compare(cancel.Accessible.name, "T:ButtonCancel")
        compare(cancel.Accessible.description, "T:ContinueWithoutRemovingExisitingCopiesOfApHint")
    }

    function test_highContrastGivesTheRemovalButtonsSquareCornersAndBorders() {
        const made = makeDialog(["/opt/a/Orvanta"])
        const remove = findChild(made.dialog, "removeButton")
        compare(findChild(remove, "buttonBackground").radius, 6)
        compare(findChild(remove, "buttonBackground").color, OVTheme.colors.buttonAttention)
        OVTheme.setHighContrast(true)
        compare(findChild(remove, "buttonBackground").radius, 0)
        verify(findChild(remove, "buttonBorder").visible)
        compare(findChild(remove, "buttonBorder").border.color, OVTheme.colors.buttonAttentionBorder)
    }
}
