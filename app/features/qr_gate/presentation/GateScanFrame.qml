import QtQuick

// The scan window over the camera: everything around a rounded square
// dimmed, its corners marked grey while paused, orange while a code is
// being checked, white otherwise. Painted again only when one of those
// changes or the size does, never per camera frame.
Canvas {
    id: frame
    property bool paused: false
    property bool processing: false
    readonly property color markColour: paused ? "#9E9E9E" : processing ? "#FF6600" : "#FFFFFF"

    onMarkColourChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        const w = width, h = height
        ctx.reset()
        const side = 0.68 * w
        const left = (w - side) / 2, top = 0.42 * h - side / 2
        const r = 18
        ctx.fillStyle = Qt.rgba(0, 0, 0, 150 / 255)
        ctx.fillRule = Qt.OddEvenFill
        ctx.beginPath()
        ctx.rect(0, 0, w, h)
        ctx.roundedRect(left, top, side, side, r, r)
        ctx.fill()
        ctx.strokeStyle = markColour
        ctx.lineWidth = 3.5
        ctx.lineCap = "round"
        const mark = 26
        const corners = [[left, top, 1, 1], [left + side, top, -1, 1], [left, top + side, 1, -1], [left + side, top + side, -1, -1]]
        for (const c of corners) {
            const x = c[0], y = c[1], dx = c[2], dy = c[3]
            ctx.beginPath()
            ctx.moveTo(x, y + dy * mark)
            ctx.lineTo(x, y + dy * r)
            ctx.arcTo(x, y, x + dx * r, y, r)
            ctx.lineTo(x + dx * mark, y)
            ctx.stroke()
        }
    }
}
