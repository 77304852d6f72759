import QtQuick

// The endless busy indicator: an arc in `foregroundColor` over a full-circle track in `fillColor`, turning
// anticlockwise once a second while its ends swing (start 1/9...1/3 with a 0.5 s pause before each leg,
// end 0.4...1.0 with a 1 s pause). It starts at 1/9...0.4, unrotated.
Item {
    id: root

    property real size: 20
    property real lineWidth: 2
    property color fillColor: "#D0D0D0"
    property color foregroundColor: "#000000"

    // One clock drives the three motions; 12 s is a whole number of periods of each (1 s, 3 s, 4 s).
    property real time
    readonly property real angle: 360 - (time % 1000) * 0.36
    readonly property real startFraction: root.swing(time % 3000, 500, 1 / 9, 1 / 3)
    readonly property real endFraction: root.swing(time % 4000, 1000, 0.4, 1.0)

    // A value that waits `pause` ms, moves linearly from `a` to `b` in 1 s, waits again and moves back.
    function swing(t, pause, a, b) {
        const leg = pause + 1000
        const back = t >= leg
        const u = Math.max(0, (back ? t - leg : t) - pause) / 1000
        return back ? b + (a - b) * u : a + (b - a) * u
    }

    implicitWidth: size
    implicitHeight: size

    Canvas {
        id: track
        anchors.centerIn: parent
        width: root.size + root.lineWidth
        height: width
        onPaint: {
            const context = getContext("2d")
            context.reset()
            context.lineWidth = root.lineWidth
            context.lineCap = "butt"
            context.strokeStyle = root.fillColor
            context.beginPath()
            context.arc(width / 2, height / 2, root.size / 2, 0, 2 * Math.PI, false)
            context.stroke()
        }
    }

    Canvas {
        id: arc
        anchors.centerIn: parent
        width: root.size + root.lineWidth
        height: width
        rotation: root.angle
        onPaint: {
            const context = getContext("2d")
            context.reset()
            context.lineWidth = root.lineWidth
            context.lineCap = "butt"
            context.strokeStyle = root.foregroundColor
            context.beginPath()
            // From 3 o'clock, clockwise on screen.
            context.arc(width / 2, height / 2, root.size / 2, root.startFraction * 2 * Math.PI,
                        root.endFraction * 2 * Math.PI, false)
            context.stroke()
        }
    }

    onStartFractionChanged: arc.requestPaint()
    onEndFractionChanged: arc.requestPaint()
    onForegroundColorChanged: arc.requestPaint()
    onFillColorChanged: track.requestPaint()

    NumberAnimation on time {
        from: 0
        to: 12000
        duration: 12000
        loops: Animation.Infinite
        // Off screen it keeps still: a running clock redraws the window around it every frame, whether or not
        // the spinner shows (a hidden progress view turned a session's main window into a 35 frames a second
        // animation).
        running: root.visible
    }
}
