import QtQuick

// Laid over a photo, rounds its corners by painting them in the colour
// behind it. A shader mask would do the same but draws nothing on the
// software scene graph, which some of our desktops fall back to.
//
//   Image { … RoundedCorners { radius: 8; backdrop: AppColors.surface } }
Rectangle {
    property color backdrop: "transparent"
    // The inner edge of the border is the rounded outline: its radius is
    // the rectangle's radius less the border's width.
    readonly property real band: 4
    property real cornerRadius: 8

    anchors.fill: parent
    anchors.margins: -band
    radius: cornerRadius + band
    color: "transparent"
    border.width: band
    border.color: backdrop
}
