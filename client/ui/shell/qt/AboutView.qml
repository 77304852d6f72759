import QtQuick
import Orvanta.Dialogs

// The About window's content: the About box of the dialogs.
AboutBox {
    objectName: "aboutView"
}
