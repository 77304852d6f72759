import QtQuick
import Orvanta.Foundation

// The received files' part of the session-ended screen: delete them when the application closes, and a
// button that shows their folder. The box shows its owner's value and tells the owner what the user picked.
Column {
    id: root

    property bool deleteFiles: true
    property bool showHeader: false
    property bool isFinderButtonHovered: false

    readonly property alias deleteToggle: deleteToggle
    readonly property alias finderButton: finderButton

    signal deleteFilesRequested(bool remove)
    signal openFolderRequested()

    spacing: 10

    Text {
        objectName: "transferredFilesHeader"
        visible: root.showHeader
        text: qsTrId("TransferredFilesHeader")
        color: OVTheme.colors.onWindowGray
        font.pointSize: FontScaleManager.standardFont(FontScaleManager.Caption).pointSize
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
    }

    Rectangle {
        width: card.implicitWidth + 32
        height: card.implicitHeight + 24
        radius: 12
        color: OVTheme.colors.window
        border.width: 1
        border.color: OVTheme.colors.windowBorder

        Row {
            id: card

            x: 16
            y: 12
            spacing: 20

            CheckboxToggle {
                id: deleteToggle

                objectName: "DeleteTransferredFilesCheckbox"
                anchors.verticalCenter: parent.verticalCenter
                spacing: 20
                tint: OVTheme.colors.onWindowDanger
                text: qsTrId("DeleteFilesTitle")
                textColor: OVTheme.colors.onWindowDanger
                checked: root.deleteFiles
                Accessible.name: qsTrId("DeleteFilesSubtitle")
                onToggled: {
                    const wanted = deleteToggle.checked
                    deleteToggle.checked = Qt.binding(function() { return root.deleteFiles })
                    root.deleteFilesRequested(wanted)
                }
            }

            Item {
                id: finderButton

                objectName: "openInFinder"
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                activeFocusOnTab: true
                Keys.onSpacePressed: root.openFolderRequested()
                Accessible.role: Accessible.Button
                Accessible.name: qsTrId("OpenInFinder")
                Accessible.description: qsTrId("OpenFileLocationToolTip")
                Accessible.onPressAction: root.openFolderRequested()

                Image {
                    anchors.fill: parent
                    source: ControlRules.glyphSource("magnifyingglass", root.isFinderButtonHovered
                                                     ? OVTheme.colors.onWindow : OVTheme.colors.onWindowGrayIcon)
                    sourceSize.width: 36
                sourceSize.height: 36
                    Accessible.ignored: true
                }

                HoverHandler {
                    onHoveredChanged: {
                        root.isFinderButtonHovered = hovered
                        if (hovered)
                            CursorStack.push()
                        else
                            CursorStack.pop()
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: root.openFolderRequested()
                }
            }
        }
    }
}
