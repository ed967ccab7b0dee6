import QtQuick
import QtQuick.Controls
import Zelka.App

// A status in its colour: the label, bold, on a 12 % tint of the colour
// with a 40 % border, rounded ends. `tone` names a theme colour, so the
// pill follows the theme in force.
Rectangle {
    id: pill
    property string text: ""
    property string tone: "textMuted"
    property string iconName: ""
    readonly property color colour: AppColors[tone] || AppColors.textMuted

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 22
    radius: height / 2
    color: Qt.rgba(colour.r, colour.g, colour.b, 0.12)
    border.color: Qt.rgba(colour.r, colour.g, colour.b, 0.4)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: pill.iconName !== ""
            name: pill.iconName
            size: 12
            color: pill.colour
        }
        Label {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            font.pixelSize: 11
            font.bold: true
            color: pill.colour
        }
    }
}
