import QtQuick
import Orvanta.Foundation
import Orvanta.StatusBar

// "Connecting" in the danger colour with a spinner while the session's connection is being re-established.
Row {
    id: view

    required property StatusBarViewModels models

    spacing: 4

    Connections {
        target: view.models
        function onApplicationBecameActive() {
            view.models.refreshAccessibilityStatus()
        }
    }

    Row {
        id: indicator

        objectName: "reconnectIndicator"
        visible: view.models.showsReconnect
        spacing: 4
        activeFocusOnTab: OVAccessibility.screenReaderEnabled
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTrId("Connecting")

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTrId("Connecting")
            color: OVTheme.colors.onWindowDanger
            font.pixelSize: 14
            font.weight: Font.Medium
            Accessible.ignored: true
        }
        Item {
            width: 12
            height: 12
            anchors.verticalCenter: parent.verticalCenter

            SpinnerView {
                anchors.centerIn: parent
                visible: indicator.visible
                size: 14
                lineWidth: 2
                fillColor: Qt.rgba(OVTheme.colors.red.r, OVTheme.colors.red.g, OVTheme.colors.red.b, 0.6)
                foregroundColor: OVTheme.colors.onWindowDanger
            }
        }
        Item { width: 12; height: 1 }
    }
}
