import QtQuick
import Orvanta.Dialogs

// The root view's consent screen.
ConsentScreen {}
