import QtQuick
import Orvanta.Foundation

// The chat pane's larger box: greyed out and deaf to input while no agent is in the session.
CheckboxToggle {
    chat: true
}
