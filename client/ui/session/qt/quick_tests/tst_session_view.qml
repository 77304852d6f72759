import QtQuick
import QtTest
import Orvanta.Foundation
import Orvanta.Session
import Orvanta.SessionTest

TestCase {
    id: testCase
    name: "SessionView"
    width: 600
    height: 450
    visible: true
    when: windowShown

    Component {
        id: loopsComponent
        SessionTestLoops {}
    }

    Component {
        id: viewComponent
        SessionView {
            width: 600
            height: 450
        }
    }

    function make() {
        const loops = createTemporaryObject(loopsComponent, testCase)
        loops.setClientState("connected", 0, "")
        const view = createTemporaryObject(viewComponent, testCase, {
            viewModels: loops.viewModels,
            sessionViewModel: loops.viewModels.sessionViewModel(loops)
        })
        verify(view)
        return { loops: loops, view: view }
    }

    function test_reconnectingDimsTheWholeScreen() {
        const made = make()
        const layer = findChild(made.view, "reconnectingLayer")
        compare(layer.visible, false)
        made.loops.setReconnecting(true)
        tryCompare(layer, "visible", true)
        compare(layer.width, made.view.width)
        compare(layer.height, made.view.height)
        made.loops.setReconnecting(false)
        tryCompare(layer, "visible", false)
    }

    function test_theFileTransferOnlyModeShowsTheTransferListAlone() {
        const made = make()
        verify(findChild(made.view, "navigation"))
        made.loops.setWindowViewMode("onlyFileTrasfer")
        tryVerify(() => findChild(made.view, "fileTransferOnly") !== null)
        verify(findChild(made.view, "navigation") === null)
        verify(findChild(made.view, "statusBar").visible)
    }

    function test_exitEndsTheSession() {
        const made = make()
        const exit = findChild(made.view, "ExitButton")
        mouseClick(exit)
        tryCompare(made.loops, "sentEvents", ["endSession"])
    }

    function test_theSwitchNoticesSelectTheirPanes() {
        const made = make()
        const pane = findChild(made.view, "pane")
        compare(pane.itemType, "home")
        DefaultNotificationCenter.post("SwitchToFileTransferTab")
        tryCompare(pane, "itemType", "fileTransfer")
        DefaultNotificationCenter.post("SwitchToChatTab")
        tryCompare(pane, "itemType", "home")
    }

    function test_theZoomKeysScaleTheSessionTexts() {
        const made = make()
        const reset = FontScaleManager.fontScale
        made.view.forceActiveFocus()
        keyClick(Qt.Key_Equal, Qt.ControlModifier)
        verify(FontScaleManager.fontScale > reset)
        keyClick(Qt.Key_Equal, Qt.ControlModifier)
        keyClick(Qt.Key_0, Qt.ControlModifier)
        compare(FontScaleManager.fontScale, reset)
        keyClick(Qt.Key_Minus, Qt.ControlModifier)
        verify(FontScaleManager.fontScale < reset)
        FontScaleManager.resetZoom()
    }
}
