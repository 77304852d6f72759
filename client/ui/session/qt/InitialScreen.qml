import QtQuick
import Orvanta.StatusBar

// The root view's screen before the client has anything to show.
InitialView {}
