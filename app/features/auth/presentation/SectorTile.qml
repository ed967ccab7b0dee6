import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One trade to choose: icon, label, description and a radio mark.
Rectangle {
    id: tile
    property var sector: ({})
    property bool chosen: false
    signal choose()

    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: chosen ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.08) : AppColors.card
    border.color: chosen ? AppColors.gold : AppColors.border
    border.width: chosen ? 2 : 1

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 10
            color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.12)
            AppIcon { anchors.centerIn: parent; name: tile.sector.icon || ""; color: AppColors.gold; size: 22 }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label { textFormat: Text.PlainText; text: tile.sector.label || ""; font: AppTheme.titleMedium; color: AppColors.textPrimary }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: tile.sector.description || ""
                font: AppTheme.bodySmall
                color: AppColors.textMuted
                wrapMode: Text.WordWrap
            }
        }
        Rectangle {
            implicitWidth: 20
            implicitHeight: 20
            radius: 10
            color: "transparent"
            border.width: 2
            border.color: tile.chosen ? AppColors.gold : AppColors.textMuted
            Rectangle {
                anchors.centerIn: parent
                width: 10
                height: 10
                radius: 5
                color: AppColors.gold
                visible: tile.chosen
            }
        }
    }

    MouseArea {
        Accessible.role: Accessible.Button
        Accessible.name: tile.sector.label || ""
        Accessible.onPressAction: clicked(null)
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.choose()
    }
}
