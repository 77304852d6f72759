import QtQuick
import Orvanta.Foundation

// The screen while the client has nothing to show yet: the brand colour with a large spinner.
Rectangle {
    id: view

    objectName: "initialView"
    color: OVTheme.colors.brand

    SpinnerView {
        objectName: "initialSpinner"
        anchors.centerIn: parent
        width: 100
        height: 100
        size: 100
        lineWidth: 8
        fillColor: Qt.rgba(OVTheme.colors.onBrand.r, OVTheme.colors.onBrand.g, OVTheme.colors.onBrand.b, 0.2)
        foregroundColor: OVTheme.colors.onBrand
    }
}
