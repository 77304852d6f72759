import QtQuick
import QtTest
import Orvanta.Session
import Orvanta.SessionTest

TestCase {
    id: testCase
    name: "DisconnectedView"
    width: 400
    height: 300
    visible: true
    when: windowShown

    Component {
        id: loopsComponent
        SessionTestLoops {}
    }

    Component {
        id: viewComponent
        DisconnectedView {
            width: 400
            height: 300
        }
    }

    function make(files) {
        const loops = createTemporaryObject(loopsComponent, testCase)
        loops.setClientState("disconnected", 0, "")
        loops.setReceivedFiles(files)
        const view = createTemporaryObject(viewComponent, testCase, {
            viewModels: loops.viewModels,
            sessionViewModel: loops.viewModels.sessionViewModel(loops)
        })
        verify(view)
        tryCompare(view, "receivedFiles", files)
        return { loops: loops, view: view }
    }

    function test_theDeletionChoiceShowsOnlyWithReceivedFiles() {
        compare(make(0).view.deleteFilesToggle.visible, false)
        const made = make(2)
        compare(made.view.deleteFilesToggle.visible, true)
        compare(made.view.deleteFilesToggle.checked, true)
        mouseClick(made.view.deleteFilesToggle, 4, made.view.deleteFilesToggle.height / 2)
        tryCompare(made.loops, "sentEvents", ["updateFileDeletePolicy(false)"])
        compare(made.view.deleteFilesToggle.checked, true)
    }

    function test_theCloseButtonClosesTheApplication() {
        const made = make(0)
        mouseClick(made.view.closeButton)
        tryCompare(made.loops, "sentEvents", ["close"])
    }

    function test_noCountdownUntilTheClientClosesItself() {
        const made = make(0)
        compare(findChild(made.view, "countdown").visible, false)
        made.loops.setClientState("autoclosing", 12, "")
        tryCompare(findChild(made.view, "countdown"), "visible", true)
        compare(findChild(made.view, "countdownMessage").text, "T:AutoCloseMessage")
    }

    function test_theCountdownIsAnnouncedOnItsTensAndEvenLastSeconds() {
        const made = make(0)
        made.loops.setClientState("autoclosing", 12, "")
        tryCompare(made.view, "shownSeconds", 12)
        for (let seconds = 11; seconds >= 0; --seconds) {
            made.loops.setClientState("autoclosing", seconds, "")
            tryCompare(made.view, "secondsLeft", seconds)
        }
        // 10, 8, 6, 4 and 2; not 12, where the message appeared.
        tryCompare(made.loops.announcements, "length", 5)
        compare(findChild(made.view, "countdownMessage").text, " ")
    }
}
