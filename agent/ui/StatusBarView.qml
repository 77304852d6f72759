import QtQuick
import Orvanta.Foundation

// The agent's two-line status: the support session (text and icon) and the agent's own connection (text,
// spinner while it works on it, the information button and, after a failed handshake, Retry). Everything is
// read from `viewModel`; the two buttons only report their clicks.
Item {
    id: root

    property var viewModel
    signal statusClicked()
    signal retryClicked()

    implicitWidth: rows.implicitWidth
    implicitHeight: rows.implicitHeight

    Column {
        id: rows
        anchors.centerIn: parent
        spacing: 4

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 0
            Text {
                text: "Session "
                font.pixelSize: 14
                color: OVTheme.colors.onGrayShade2
            }
            Text {
                objectName: "sessionStatus"
                text: root.viewModel ? root.viewModel.sessionStatusText : ""
                font.pixelSize: 14
                font.weight: Font.Light
                maximumLineCount: 2
                color: OVTheme.colors.onGrayShade2
            }
            Item { width: 8; height: 1 }
            // The session icon: green while a session streams over a live connection, red otherwise.
            Rectangle {
                objectName: "sessionIcon"
                readonly property string iconName: root.viewModel ? root.viewModel.sessionIcon : ""
                y: 2
                width: 18
                height: 18
                radius: 9
                color: iconName === "icon-bar-screen-sharing-green" ? "#2e9b4f" : OVTheme.colors.red
            }
            Item { width: 8; height: 1 }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 0
            Text {
                text: "Tarsel: "
                font.pixelSize: 14
                color: OVTheme.colors.onGrayShade2
            }
            Text {
                objectName: "agentStatus"
                text: root.viewModel ? root.viewModel.agentStatusText : ""
                font.pixelSize: 14
                font.weight: Font.Light
                color: OVTheme.colors.onGrayShade2
            }
            SpinnerView {
                objectName: "agentSpinner"
                visible: root.viewModel ? root.viewModel.agentBusy : false
                size: 14
                foregroundColor: OVTheme.colors.onGrayShade2
            }
            Item { width: 12; height: 1 }
            Text {
                objectName: "infoButton"
                text: "\u24d8"
                font.pixelSize: 10
                width: 10
                height: 10
                color: OVTheme.colors.onGrayShade2
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.statusClicked()
                }
            }
            Item { width: 8; height: 1 }
            Rectangle {
                objectName: "retryButton"
                visible: root.viewModel ? root.viewModel.showsRetry : false
                width: retryLabel.implicitWidth + 8
                height: retryLabel.implicitHeight + 8
                color: "transparent"
                Text {
                    id: retryLabel
                    anchors.centerIn: parent
                    text: "Retry \u21bb"
                    font.pixelSize: 14
                    font.weight: Font.Light
                    color: OVTheme.colors.onGrayShade2
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.retryClicked()
                }
            }
            Item { width: 8; height: 1 }
        }
    }
}
