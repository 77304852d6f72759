import QtQuick
import Orvanta.FileTransfer

// The session window's main area in the file-transfer-only mode: the transfer list alone.
FileTransferPanel {
    objectName: "fileTransferOnly"
}
