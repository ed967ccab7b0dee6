import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A small pill: an optional icon and a label in one status colour.
Rectangle {
    id: badge
    property string label: ""
    property string iconName: ""
    property color tone: AppColors.info

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 24
    radius: 12
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.35)

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 4
        AppIcon { visible: badge.iconName !== ""; name: badge.iconName; color: badge.tone; size: 13 }
        Label { textFormat: Text.PlainText; text: badge.label; font: AppTheme.bodySmall; color: badge.tone }
    }
}
