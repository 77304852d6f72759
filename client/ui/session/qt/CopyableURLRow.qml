import QtQuick
import Orvanta.Foundation
import Orvanta.Session

// One address in a framed row with a copy button: a click, or Space on the focused button, puts the address
// on the clipboard as plain text and shows a check mark for 2 seconds. Every copy sets its own reset; the
// earliest one turns the mark back.
Item {
    id: root

    required property SessionViewModels viewModels
    property string url: ""
    property bool copied: false
    // When each pending reset is due (milliseconds since the epoch), earliest first.
    property var resetsDue: []

    readonly property alias copyButton: copyButton

    function copy() {
        root.viewModels.copyToClipboard(root.url)
        root.copied = true
        root.resetsDue = root.resetsDue.concat([Date.now() + 2000])
        if (!resetTimer.running)
            root.scheduleReset()
    }

    function scheduleReset() {
        if (root.resetsDue.length === 0)
            return
        resetTimer.interval = Math.max(0, root.resetsDue[0] - Date.now())
        resetTimer.start()
    }

    implicitHeight: row.implicitHeight + 20
    implicitWidth: row.implicitWidth + 24

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: "transparent"
        border.width: 1
        border.color: Qt.alpha(OVTheme.colors.windowGray, 0.5)
    }

    Row {
        id: row

        x: 12
        y: 10
        width: parent.width - 24
        spacing: 8

        Text {
            objectName: "address"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, row.width - copyButton.width - row.spacing)
            text: root.url
            elide: Text.ElideMiddle
            maximumLineCount: 1
            color: OVTheme.colors.onWindow
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTrId("RecordingLink")
            Accessible.description: root.url
        }

        Item {
            id: copyButton

            objectName: "copyButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            activeFocusOnTab: copyFocus.focusStop
            Keys.onSpacePressed: (event) => copyFocus.spacePressed(event)
            Accessible.role: Accessible.Button
            Accessible.name: qsTrId("CopyLink")
            Accessible.onPressAction: root.copy()

            TooltipView {
                anchors.fill: parent
                tip: qsTrId("CopyLink")

                Image {
                    objectName: "copyIcon"
                    width: 18
                    height: 18
                    source: ControlRules.glyphSource(root.copied ? "checkmark" : "doc.on.doc", OVTheme.colors.onWindow)
                    sourceSize.width: 36
                    sourceSize.height: 36
                }
            }

            MouseArea {
                anchors.fill: parent
                onClicked: root.copy()
            }

            FocusOptions {
                id: copyFocus
                isButton: true
                spaceAction: function() { root.copy() }
            }
        }
    }

    // Each copy has its own reset, none is cancelled: the earliest due turns the mark back.
    Timer {
        id: resetTimer
        onTriggered: {
            root.copied = false
            root.resetsDue = root.resetsDue.slice(1)
            root.scheduleReset()
        }
    }
}
