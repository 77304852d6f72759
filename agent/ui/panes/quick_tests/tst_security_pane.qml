import QtQuick
import QtTest
import Orvanta.Tarsel.Panes

TestCase {
    id: testCase
    name: "SecurityPane"
    width: 530
    height: 380
    visible: true
    when: windowShown

    Component {
        id: modelComponent
        QtObject {
            property string selectedAuthMethod: "None"
            property string password: ""
            property var authMethods: ["None", "Password"]
            readonly property bool passwordFieldEnabled: selectedAuthMethod !== "None"
            readonly property bool isPasswordMissing: selectedAuthMethod === "Password" && password.trim() === ""
            property bool saveEnabled: false
            property bool keyringMissing: false
            property var calls: []
            function load() { calls.push("load") }
            function save() { calls.push("save") }
            function close() { calls.push("close") }
        }
    }

    Component {
        id: paneComponent
        SecurityPane { width: 530; height: 380 }
    }

    function test_freshPaneAndThePicker() {
        const model = createTemporaryObject(modelComponent, testCase)
        const pane = createTemporaryObject(paneComponent, testCase, { viewModel: model })
        compare(model.calls, ["load"])
        const field = findChild(pane, "passwordField")
        verify(!field.enabled)
        verify(!findChild(pane, "passwordMissing").visible)
        verify(!findChild(pane, "saveButton").enabled)

        mouseClick(findChild(pane, "methodPicker"))
        mouseClick(findChild(pane, "method_Password"))
        compare(model.selectedAuthMethod, "Password")
        compare(findChild(pane, "methodText").text, "T:Password")
        verify(field.enabled)
        verify(findChild(pane, "passwordMissing").visible)

        mouseClick(field)
        keyClick(Qt.Key_Space)
        verify(findChild(pane, "passwordMissing").visible)
        keyClick(Qt.Key_A)
        compare(model.password, " a")
        verify(!findChild(pane, "passwordMissing").visible)
        compare(field.input.echoMode, TextInput.Password)
    }

    function test_saveAndClose() {
        const model = createTemporaryObject(modelComponent, testCase, { saveEnabled: true })
        const pane = createTemporaryObject(paneComponent, testCase, { viewModel: model })
        mouseClick(findChild(pane, "saveButton"))
        compare(model.calls, ["load", "save"])
        pane.destroy()
        tryVerify(() => model.calls.length === 3)
        compare(model.calls[2], "close")
    }

    function test_aMissingKeyringIsSaid() {
        const model = createTemporaryObject(modelComponent, testCase)
        const pane = createTemporaryObject(paneComponent, testCase, { viewModel: model })
        const line = findChild(pane, "keyringMissing")
        verify(!line.visible)
        model.keyringMissing = true
        verify(line.visible)
        compare(line.text, "T:KeyringMissing")
    }
}
