import QtQuick
import QtTest
import Orvanta.ScreenSelection

TestCase {
    id: testCase
    name: "ScreenSelection"
    width: 800
    height: 500
    visible: true
    when: windowShown

    Component {
        id: modelComponent
        QtObject {
            property bool hasRecordingPermissions: true
            property bool userCanSelectScreen: true
            property string viewersString: "Anna"
            property int attendeeCount: 1
            property real selectedDisplay: 11
            property int displayCount: 2
            property bool screensLoaded: true
            property int revision: 1
            property var chosen: []
            // A picture of one grey pixel.
            property string pixel: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNoAAAAggCBd81ytgAAAABJRU5ErkJggg=="
            function tiles(w, h) {
                return [{ id: 11, name: "DP-1", x: 0, y: 100, width: w / 2, height: 150, thumbnail: pixel },
                        { id: 12, name: "HDMI-1", x: w / 2, y: 100, width: w / 2, height: 150,
                          thumbnail: pixel }]
            }
            function selectScreen(id) { chosen.push(id); return true }
        }
    }

    Component {
        id: viewComponent
        ScreenSelectionView { width: 800; height: 500 }
    }

    function tileNamed(view, name) {
        const thumbnails = findChild(view, "screenThumbnails")
        for (let i = 0; i < thumbnails.children.length; ++i) {
            const child = thumbnails.children[i]
            if (child.tile && child.tile.name === name)
                return child
        }
        return null
    }

    function test_tappingAnotherDisplaySendsIt() {
        const model = createTemporaryObject(modelComponent, testCase)
        const view = createTemporaryObject(viewComponent, testCase, { viewModel: model })
        waitForRendering(view)
        const other = tileNamed(view, "HDMI-1")
        verify(other !== null)
        mouseClick(other)
        compare(model.chosen, [12])
        // The shared display sends nothing.
        mouseClick(tileNamed(view, "DP-1"))
        compare(model.chosen, [12])
    }

    function test_spaceOnAFocusedTileChoosesIt() {
        const model = createTemporaryObject(modelComponent, testCase)
        const view = createTemporaryObject(viewComponent, testCase, { viewModel: model })
        waitForRendering(view)
        const other = tileNamed(view, "HDMI-1")
        other.forceActiveFocus()
        keyClick(Qt.Key_Space)
        tryCompare(model, "chosen", [12])
    }

    function test_technicianOnlyPolicyDimsAndIgnoresTaps() {
        const model = createTemporaryObject(modelComponent, testCase, { userCanSelectScreen: false })
        const view = createTemporaryObject(viewComponent, testCase, { viewModel: model })
        waitForRendering(view)
        compare(findChild(view, "screenThumbnails").opacity, 0.4)
        mouseClick(tileNamed(view, "HDMI-1"))
        compare(model.chosen, [])
    }

    function test_withoutPermissionThePromptShows() {
        const model = createTemporaryObject(modelComponent, testCase, { hasRecordingPermissions: false })
        const view = createTemporaryObject(viewComponent, testCase, { viewModel: model })
        verify(!findChild(view, "screenThumbnails").visible)
        verify(findChild(view, "screenPermissionPrompt").visible)
    }

    function test_outlineThickensForTheSharedDisplay() {
        const model = createTemporaryObject(modelComponent, testCase)
        const view = createTemporaryObject(viewComponent, testCase, { viewModel: model })
        waitForRendering(view)
        compare(findChild(tileNamed(view, "DP-1"), "tileOutline").border.width, 3)
        compare(findChild(tileNamed(view, "HDMI-1"), "tileOutline").border.width, 1)
    }
}
