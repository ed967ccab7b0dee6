import QtQuick

// Holds one page body. Up to `maxWidth` the body takes the whole width; on a
// wider window it keeps `maxWidth` and stays centred at the top, so lines of
// text and lists do not stretch across a large screen.
//
//   ResponsiveBody { maxWidth: Responsive.listMaxWidth; ListView { ... } }
Item {
    id: root

    property real maxWidth: 760
    default property Item body
    readonly property bool framed: width > maxWidth

    Item {
        id: frame
        width: root.framed ? root.maxWidth : root.width
        height: root.height
        x: root.framed ? (root.width - width) / 2 : 0
    }

    onBodyChanged: {
        if (!body)
            return
        body.parent = frame
        body.anchors.fill = frame
    }
}
