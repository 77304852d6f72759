import QtQuick
import Orvanta.Foundation

// The standard buttons of each style, enabled and disabled, for screenshots.
Rectangle {
    id: gallery
    anchors.fill: parent
    color: OVTheme.colors.window

    Grid {
        x: 20
        y: 20
        columns: 2
        columnSpacing: 20
        rowSpacing: 15

        StandardButton { objectName: "primary"; style: ControlRules.Primary; label: qsTrId("ButtonAllow") }
        StandardButton { style: ControlRules.Primary; label: qsTrId("ButtonAllow"); enabled: false }
        StandardButton { objectName: "secondary"; style: ControlRules.Secondary; label: qsTrId("ButtonDeny") }
        StandardButton { style: ControlRules.Secondary; label: qsTrId("ButtonDeny"); enabled: false }
        StandardButton { objectName: "attention"; style: ControlRules.Attention; label: qsTrId("ButtonEndSession") }
        StandardButton { style: ControlRules.Attention; label: qsTrId("ButtonEndSession"); enabled: false }
        StandardButton { style: ControlRules.Primary; label: "OK"; offeredWidth: 40 }
        StandardButton { style: ControlRules.Primary; label: "A much longer label than fits"; offeredWidth: 400 }
    }
}
