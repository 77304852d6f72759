import QtQuick
import Orvanta.Foundation

// Dialog frames, the sheet frame, the high-contrast sheet ring and badges, for screenshots.
Rectangle {
    id: gallery
    anchors.fill: parent
    color: OVTheme.colors.window

    Row {
        x: 20
        y: 20
        spacing: 20

        DialogBorder {
            Rectangle { width: 120; height: 80; color: OVTheme.colors.window }
        }
        ModalDialogSheet {
            Rectangle { width: 120; height: 80; color: OVTheme.colors.window }
        }
        Item {
            width: 120
            height: 80
            SheetBorderOverlay { anchors.fill: parent }
        }
    }

    Row {
        x: 20
        y: 140
        spacing: 30

        BadgeOverlay {
            badgeText: "12"
            offsetX: 5
            offsetY: -5
            Rectangle { width: 30; height: 30; color: OVTheme.colors.windowBorder }
        }
        BadgeOverlay {
            badgeText: "3"
            color: OVTheme.colors.onWindowGrayIconActive
            offsetX: 4
            offsetY: -4
            Rectangle { width: 30; height: 30; color: OVTheme.colors.windowBorder }
        }
        BadgeOverlay {
            Rectangle { width: 30; height: 30; color: OVTheme.colors.windowBorder }
        }
    }
}
