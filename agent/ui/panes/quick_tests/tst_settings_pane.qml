import QtQuick
import QtTest
import Orvanta.Tarsel.Panes

TestCase {
    id: testCase
    name: "SettingsPane"
    width: 530
    height: 380
    visible: true
    when: windowShown

    // The pane model's face as the view reads it; its rules are the C++ forms' and tested there.
    Component {
        id: modelComponent
        QtObject {
            property string deviceGroupKey: ""
            property bool showMaskedGroupKey: false
            property string bullets: ""
            property bool showsPlaceholder: true
            property bool validateEnabled: false
            property string groupKeyState: "initial"
            property string orgName: ""
            property string orgId: ""
            property bool invalidKeyPopoverPresented: false
            property string label: ""
            property string tags: ""
            property bool hideUI: false
            property bool isHideUIDisabled: false
            property bool autoCheckForUpdates: false
            property var missingPermissions: []
            property string permissionsHeader: ""
            property var calls: []
            function load() { calls.push("load") }
            function groupKeyTextEdited(text) { calls.push("key:" + text); deviceGroupKey = text }
            function groupKeyFocusChanged(focused) { calls.push("focus:" + focused) }
            function validatePressed() { calls.push("validate") }
            function groupKeyReturnPressed() { calls.push("keyReturn") }
            function helpPressed() { invalidKeyPopoverPresented = !invalidKeyPopoverPresented }
            function labelEdited(text) { calls.push("label:" + text) }
            function tagsEdited(text) { calls.push("tags:" + text) }
            function labelReturnPressed() { calls.push("labelReturn") }
            function tagsReturnPressed() { calls.push("tagsReturn") }
            function hideUIToggled(on) { calls.push("hideUI:" + on); hideUI = on }
            function autoCheckForUpdatesToggled(on) { calls.push("updates:" + on); autoCheckForUpdates = on }
            function checkPermissions() {}
            function openScreenRecordingSettings() { calls.push("openScreen") }
            function openRemoteControlSettings() { calls.push("openRemote") }
        }
    }

    Component {
        id: paneComponent
        SettingsPane { width: 530; height: 380 }
    }

    function makePane(values) {
        const model = createTemporaryObject(modelComponent, testCase, values || {})
        const pane = createTemporaryObject(paneComponent, testCase, { viewModel: model })
        return { model: model, pane: pane }
    }

    function test_loadsWhenShown() {
        const made = makePane()
        compare(made.model.calls, ["load"])
    }

    function test_statusPerState_data() {
        return [
            { tag: "initial", state: "initial", text: "T:Waiting for group key...", spinner: false, help: false, mark: false },
            { tag: "validating", state: "validatingGroupKey", text: "T:Validating for group key...", spinner: true, help: false, mark: false },
            { tag: "invalid", state: "invalidGroupKey", text: "T:Invalid key!", spinner: false, help: true, mark: false },
            { tag: "valid", state: "validatedGroupKey", text: "T:The key is valid: Acme, org: 42", spinner: false, help: false, mark: true },
        ]
    }

    function test_statusPerState(data) {
        const made = makePane({ groupKeyState: data.state, orgName: "Acme", orgId: "42" })
        compare(findChild(made.pane, "statusText").text, data.text)
        compare(findChild(made.pane, "spinner").visible, data.spinner)
        compare(findChild(made.pane, "helpButton").visible, data.help)
        compare(findChild(made.pane, "validMark").visible, data.mark)
    }

    function test_bulletsOverAnEmptyFieldWithoutPlaceholder() {
        const bullets = "\u2022".repeat(36)
        const made = makePane({ showMaskedGroupKey: true, bullets: bullets, showsPlaceholder: false })
        const shown = findChild(made.pane, "bullets")
        verify(shown.visible)
        compare(shown.text, bullets)
        const field = findChild(made.pane, "groupKeyField")
        compare(field.placeholder, "")
        made.model.showsPlaceholder = true
        made.model.showMaskedGroupKey = false
        verify(!shown.visible)
        compare(field.placeholder, "T:group key")
    }

    function test_typingFocusReturnAndValidateReachTheModel() {
        const made = makePane()
        const field = findChild(made.pane, "groupKeyField")
        mouseClick(field)
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_Return)
        compare(made.model.calls, ["load", "focus:true", "key:a", "keyReturn"])
        const button = findChild(made.pane, "validateButton")
        verify(!button.enabled)
        made.model.validateEnabled = true
        verify(button.enabled)
        mouseClick(button)
        compare(made.model.calls[made.model.calls.length - 1], "validate")
    }

    function test_helpPopoverOpensAndCloses() {
        const made = makePane({ groupKeyState: "invalidGroupKey" })
        const popover = findChild(made.pane, "helpPopover")
        verify(!popover.visible)
        mouseClick(findChild(made.pane, "helpButton"))
        verify(popover.visible)
        mouseClick(findChild(made.pane, "helpButton"))
        verify(!popover.visible)
    }

    function test_descriptionAndTags() {
        const made = makePane({ label: "Front desk" })
        const label = findChild(made.pane, "labelField")
        compare(label.input.text, "Front desk")
        compare(findChild(made.pane, "tagsField").placeholder, "T:tag1, tag2")
        mouseClick(label)
        keyClick(Qt.Key_X)
        keyClick(Qt.Key_Return)
        verify(!label.fieldFocused)
        compare(made.model.calls.slice(1), ["label:Front deskx", "labelReturn"])

        const tags = findChild(made.pane, "tagsField")
        mouseClick(tags)
        keyClick(Qt.Key_T)
        keyClick(Qt.Key_Return)
        tryVerify(() => !tags.fieldFocused)
        compare(made.model.calls.slice(3), ["tags:t", "tagsReturn"])
    }

    function test_hideUIDisabledWithItsNote() {
        const made = makePane({ hideUI: true, isHideUIDisabled: true })
        const toggle = findChild(made.pane, "hideUIToggle")
        const note = findChild(made.pane, "hideUINote")
        verify(!toggle.enabled)
        verify(toggle.checked)
        verify(note.visible)
        made.model.isHideUIDisabled = false
        verify(toggle.enabled)
        verify(!note.visible)
        mouseClick(toggle)
        compare(made.model.calls[made.model.calls.length - 1], "hideUI:false")
        mouseClick(findChild(made.pane, "updatesToggle"))
        compare(made.model.calls[made.model.calls.length - 1], "updates:true")
    }

    function test_permissionsBox() {
        const made = makePane({ missingPermissions: ["accessibility"], permissionsHeader: "App is missing 1 permission:" })
        verify(findChild(made.pane, "permissionsBox").visible)
        verify(!findChild(made.pane, "screenRecordingButton").visible)
        verify(findChild(made.pane, "remoteControlButton").visible)
        mouseClick(findChild(made.pane, "remoteControlButton"))
        compare(made.model.calls[made.model.calls.length - 1], "openRemote")
        const popover = findChild(made.pane, "permissionsInfoPopover")
        verify(!popover.visible)
        mouseClick(findChild(made.pane, "permissionsInfoButton"))
        verify(popover.visible)
        mouseClick(findChild(made.pane, "permissionsInfoButton"))
        verify(!popover.visible)
        made.model.missingPermissions = []
        verify(!findChild(made.pane, "permissionsBox").visible)
    }
}
