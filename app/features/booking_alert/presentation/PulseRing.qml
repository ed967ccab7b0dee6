import QtQuick

// One of the rings that spread out from the alert's emblem. `phase` runs
// from 0 to 1: the ring grows from the disc's size to twice it and fades.
Rectangle {
    property real phase: 0
    property real base: 110

    width: base + base * phase
    height: width
    radius: width / 2
    anchors.centerIn: parent
    color: "#E8B84A"
    opacity: 0.28 * (1 - phase)
}
