import QtQuick
import Orvanta.Dialogs

// The root view's session-code prompt; its field starts with the client's code (its own view model reads it).
SessionCodePromptView {}
