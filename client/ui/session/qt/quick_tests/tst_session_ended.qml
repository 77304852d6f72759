import QtQuick
import QtTest
import Orvanta.Foundation
import Orvanta.Session
import Orvanta.SessionTest

TestCase {
    id: testCase
    name: "SessionEndedView"
    width: 500
    height: 600
    visible: true
    when: windowShown

    Component {
        id: loopsComponent
        SessionTestLoops {}
    }

    Component {
        id: viewComponent
        SessionEndedView {
            width: 500
            height: 600
        }
    }

    // recorded, received files, kept choices (storage 0/1, copy, delete), download page.
    function make(recorded, files, storage, copy, remove, page) {
        const loops = createTemporaryObject(loopsComponent, testCase)
        loops.setClientState("sessionEnded", 0, "")
        loops.setSession(recorded, false, page || "", storage, copy, remove)
        loops.setReceivedFiles(files)
        const view = createTemporaryObject(viewComponent, testCase, { viewModels: loops.viewModels })
        verify(view)
        tryCompare(view.viewModel, "hasRecording", recorded)
        tryCompare(view, "receivedFiles", files)
        return { loops: loops, view: view }
    }

    function test_whatThereIsToDecideShapesTheScreen_data() {
        return [
            { tag: "nothing", recorded: false, files: 0, prompt: false, button: "T:ButtonClose",
              recording: false, filesSection: false },
            { tag: "files only", recorded: false, files: 2, prompt: "T:SessionEndedPromptFiles",
              button: "T:ButtonDone", recording: false, filesSection: true },
            { tag: "recording only", recorded: true, files: 0, prompt: "T:SessionEndedPromptRecording",
              button: "T:ButtonDone", recording: true, filesSection: false },
            { tag: "both", recorded: true, files: 1, prompt: "T:SessionEndedPromptBoth", button: "T:ButtonDone",
              recording: true, filesSection: true }
        ]
    }

    function test_whatThereIsToDecideShapesTheScreen(data) {
        const made = make(data.recorded, data.files, 1, false, true)
        const prompt = findChild(made.view, "sessionEndedPrompt")
        compare(prompt.visible, data.prompt !== false)
        if (data.prompt !== false)
            compare(prompt.text, data.prompt)
        compare(made.view.doneButton.label, data.button)
        compare(findChild(made.view, "recordingSection").visible, data.recording)
        compare(findChild(made.view, "filesSection").visible, data.filesSection)
        const both = data.recorded && data.files > 0
        compare(findChild(made.view, "sectionDivider").visible, both)
        compare(findChild(made.view, "recordingHeader").visible, both)
        compare(made.view.title.Accessible.name,
                data.prompt === false ? "T:SessionEnded" : "T:SessionEnded. " + data.prompt)
    }

    function test_choicesAreSentAndShownOnlyOnceTheLoopKeepsThem_data() {
        return [
            { tag: "keep the recording", control: "RecordingSaveForAgentRadio",
              event: "updateRecordingStorageChoice(saveForAgent)" },
            { tag: "delete the recording", control: "RecordingDeleteFromStorageRadio",
              event: "updateRecordingStorageChoice(deleteFromAgentStorage)" },
            { tag: "a copy", control: "RecordingDownloadCopyCheckbox", event: "updateDownloadRecordingCopy(true)" },
            { tag: "keep the files", control: "DeleteTransferredFilesCheckbox", event: "updateFileDeletePolicy(false)" }
        ]
    }

    function test_choicesAreSentAndShownOnlyOnceTheLoopKeepsThem(data) {
        // The model starts with the recording deleted, no copy and the files deleted.
        const made = make(true, 1, 1, false, true)
        const control = findChild(made.view, data.control)
        verify(control)
        mouseClick(control, 4, control.height / 2)
        tryCompare(made.loops, "sentEvents", [data.event])
        // Nothing changed on the screen: the loop has not kept it.
        compare(made.view.viewModel.recordingStorageChoice, 1)
        compare(findChild(made.view, "RecordingDownloadCopyCheckbox").checked, false)
        compare(findChild(made.view, "DeleteTransferredFilesCheckbox").checked, true)
    }

    function test_keptChoicesComeBackToTheScreen() {
        const made = make(true, 1, 1, false, true, "https://recordings.example/page")
        made.loops.echoChoices = true
        const keep = findChild(made.view, "RecordingSaveForAgentRadio")
        mouseClick(keep, 4, keep.height / 2)
        tryCompare(keep, "isSelected", true)
        compare(findChild(made.view, "RecordingDeleteFromStorageRadio").isSelected, false)

        const address = findChild(made.view, "recordingAddress")
        compare(address.visible, false)
        const copy = findChild(made.view, "RecordingDownloadCopyCheckbox")
        mouseClick(copy, 4, copy.height / 2)
        tryCompare(copy, "checked", true)
        tryCompare(address, "visible", true)
        compare(address.url, "https://recordings.example/page")

        const files = findChild(made.view, "DeleteTransferredFilesCheckbox")
        mouseClick(files, 4, files.height / 2)
        tryCompare(files, "checked", false)
        compare(made.loops.sentEvents, ["updateRecordingStorageChoice(saveForAgent)",
                                        "updateDownloadRecordingCopy(true)", "updateFileDeletePolicy(false)"])
    }

    function test_aCopyWithoutAnAddressShowsNoAddressRow() {
        const made = make(true, 0, 1, true, true, "")
        compare(findChild(made.view, "RecordingDownloadCopyCheckbox").checked, true)
        compare(findChild(made.view, "recordingAddress").visible, false)
    }

    function test_theButtonClosesTheApplication() {
        const made = make(false, 0, 1, false, true)
        mouseClick(made.view.doneButton)
        tryCompare(made.loops, "sentEvents", ["close"])
    }

    function test_theCountdownShowsWhileTheClientClosesItself() {
        const made = make(false, 0, 1, false, true)
        const countdown = findChild(made.view, "countdown")
        compare(countdown.visible, false)
        made.loops.setClientState("autoclosing", 30, "")
        tryCompare(countdown, "visible", true)
        compare(findChild(countdown, "countdownMessage").text, "T:AutoCloseMessage")
        compare(findChild(made.view, "countdownInTitleRow").visible, false)
    }

    function test_withBothSectionsTheCountdownSharesTheTitleRow() {
        const made = make(true, 1, 1, false, true)
        made.loops.setClientState("autoclosing", 30, "")
        tryCompare(findChild(made.view, "countdownInTitleRow"), "visible", true)
        compare(findChild(made.view, "countdown").visible, false)
        compare(findChild(made.view, "countdownDivider").visible, false)
    }

    function test_screenReaderUsersHearTheIntroductionTwiceOnAppearing() {
        const before = OVAccessibility.screenReaderEnabled
        OVAccessibility.screenReaderEnabled = true
        const made = make(false, 2, 1, false, true)
        tryVerify(() => made.view.viewModels.applicationActive)
        // Appearing: once at once and once 0.35 s later (the screen may have appeared before the files came).
        tryCompare(made.loops.announcements, "length", 2)
        compare(made.loops.announcements[1], made.view.layout.intro)
        verify(made.view.didAnnounceIntro)
        OVAccessibility.screenReaderEnabled = before
    }

    function test_withoutAScreenReaderNothingIsAnnounced() {
        const made = make(false, 2, 1, false, true)
        wait(500)
        compare(made.loops.announcements, [])
        compare(made.view.didAnnounceIntro, false)
    }
}
