import QtQuick
import QtQuick.Controls
import Zelka.App

// A dispute's status: its label in its colour, on that colour at 15 %.
Rectangle {
    id: pill
    property string text: ""
    property color tone: AppColors.info
    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
    Label {
        id: label
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: pill.text
        font.pixelSize: 11
        font.bold: true
        color: pill.tone
    }
}
