import QtQuick
import Orvanta.Foundation
import Orvanta.ScreenSelection

// The displays in their real arrangement, scaled into the view (a single display at half that size), one
// tile each once their pictures are there. `screenSelected` carries the chosen display's number.
Rectangle {
    id: root

    property var viewModel: null

    signal screenSelected(real displayNumber)

    // Read so that the tiles are laid out again when pictures, displays or the size change.
    readonly property var tiles: root.viewModel && root.viewModel.screensLoaded
                                 ? root.layoutTiles(root.width, root.height, root.viewModel.revision)
                                 : []

    // `revision` only ties the binding to new pictures and displays.
    function layoutTiles(width, height, revision) {
        return revision >= 0 ? root.viewModel.tiles(width, height) : []
    }

    color: OVTheme.colors.window

    // Tiles reach the view by its id; this linter cannot follow that.
    // qmllint disable unqualified
    Repeater {
        model: root.tiles
        delegate: ThumbnaiView {
            id: thumbnail
            required property var modelData
            x: thumbnail.modelData.x
            y: thumbnail.modelData.y
            width: thumbnail.modelData.width
            height: thumbnail.modelData.height
            tile: thumbnail.modelData
            selected: root.viewModel ? root.viewModel.selectedDisplay === thumbnail.modelData.id : false
            userCanSelect: root.viewModel ? root.viewModel.userCanSelectScreen : false
            onChosen: root.screenSelected(thumbnail.modelData.id)
        }
    }
    // qmllint enable unqualified
}
