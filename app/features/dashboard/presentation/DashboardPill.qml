import QtQuick
import QtQuick.Controls
import Zelka.App

// A small rounded label: a count on a filled colour, or a status in its
// colour on a light tint of it.
Rectangle {
    id: pill
    property string text
    property color tint: AppColors.gold
    property bool filled: true

    implicitWidth: Math.max(implicitHeight, label.implicitWidth + 16)
    implicitHeight: 22
    radius: height / 2
    color: filled ? tint : Qt.rgba(tint.r, tint.g, tint.b, 0.15)

    Label {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: pill.text
        color: pill.filled ? "white" : pill.tint
        font.pixelSize: 11
        font.bold: true
    }
}
