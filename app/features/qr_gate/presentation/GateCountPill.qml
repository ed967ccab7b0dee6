import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One rounded counter of the gate's top bar: the bare number in its colour.
Rectangle {
    id: pill
    property int count: 0
    property color tone: AppColors.success
    property string iconName: ""

    implicitWidth: row.implicitWidth + 18
    implicitHeight: 30
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.35)

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 4
        AppIcon { visible: pill.iconName !== ""; name: pill.iconName; size: 14; color: pill.tone }
        Label {
            objectName: pill.objectName + "Text"
            textFormat: Text.PlainText
            text: pill.count
            font.pixelSize: 14
            font.bold: true
            color: pill.tone
        }
    }
}
