import QtQuick
import Orvanta.Foundation

// One display's tile: its picture (a little larger under the pointer while the user may choose), its name
// below, and an outline that thickens while hovered or chosen. A tap or Space chooses it, unless it is
// already chosen or the user may not choose.
Item {
    id: root

    // {id, name, thumbnail}
    property var tile: ({})
    property bool selected: false
    property bool userCanSelect: true
    property bool hovered: false

    signal chosen()

    function select() {
        if (root.selected || !root.userCanSelect)
            return
        root.chosen()
    }

    clip: true
    activeFocusOnTab: focusOptions.focusStop
    Keys.onSpacePressed: (event) => focusOptions.spacePressed(event)

    Accessible.role: Accessible.Button
    Accessible.name: qsTrId("SelectScreen") + " " + (root.tile.name || "")
    Accessible.onPressAction: root.select()

    Column {
        anchors.fill: parent
        anchors.margins: 2

        Item {
            width: parent.width
            height: parent.height - label.height

            Image {
                objectName: "thumbnail"
                anchors.fill: parent
                anchors.leftMargin: 3
                anchors.rightMargin: 3
                anchors.topMargin: 3
                source: root.tile.thumbnail || ""
                fillMode: Image.Stretch
                scale: root.hovered ? 1.1 : 1.0
                Accessible.ignored: true

                HoverHandler {
                    onHoveredChanged: {
                        const h = hovered && root.userCanSelect
                        root.hovered = h
                        if (h)
                            CursorStack.push()
                        else
                            CursorStack.pop()
                    }
                }
            }
        }

        Text {
            id: label
            anchors.horizontalCenter: parent.horizontalCenter
            leftPadding: 2
            rightPadding: 2
            bottomPadding: 1
            text: " " + (root.tile.name || "") + " "
            textFormat: Text.PlainText
            font.weight: Font.DemiBold
            color: OVTheme.colors.onWindow
            Rectangle {
                anchors.fill: parent
                z: -1
                color: OVTheme.colors.window
            }
        }
    }

    Rectangle {
        objectName: "tileOutline"
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        anchors.topMargin: 5
        anchors.bottomMargin: 2
        color: "transparent"
        border.width: root.hovered || root.selected ? 3 : 1
        border.color: root.hovered || root.selected ? OVTheme.colors.buttonPrimaryBorder : OVTheme.colors.gray
        Accessible.ignored: true
    }

    TapHandler {
        onTapped: root.select()
    }

    FocusOptions {
        id: focusOptions
        spaceAction: function() { root.select() }
    }
}
