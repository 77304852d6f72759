import QtQuick

// A region that moves its window: a press on it starts a system window move. Behind the content (the
// default) only the parts the content leaves free move the window; with `overlay` the whole area does and
// the content gets no press. Outside a window a press does nothing.
Item {
    id: root

    default property alias content: holder.data
    property bool overlay: false

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    MouseArea {
        anchors.fill: parent
        enabled: root.enabled
        z: root.overlay ? 1 : -1
        onPressed: {
            if (root.Window.window)
                root.Window.window.startSystemMove()
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
