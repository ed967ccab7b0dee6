import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// After 18:00, today's takings at the point of sale.
Rectangle {
    id: card
    objectName: "bilanDuSoirCard"
    readonly property bool shown: report.shown
    readonly property color tint: AppColors.success

    implicitHeight: row.implicitHeight + 32
    radius: 14
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.10)
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.35)

    BilanDuSoirModel { id: report }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14
        Rectangle {
            implicitWidth: 44
            implicitHeight: 44
            radius: 22
            color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.16)
            Label { textFormat: Text.PlainText; anchors.centerIn: parent; text: "🌙"; font.pixelSize: 20 }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                textFormat: Text.PlainText
                text: "Bilan du soir"
                font: AppTheme.titleMedium
                color: AppColors.textPrimary
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: report.total
                font: AppTheme.titleLarge
                color: card.tint
                elide: Text.ElideRight
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: report.line
                font: AppTheme.bodySmall
                color: AppColors.textMuted
                elide: Text.ElideRight
            }
        }
        AppIcon { name: "chevron_right"; size: 20; color: AppColors.textMuted }
    }

    MouseArea {
        Accessible.role: Accessible.Button
        Accessible.name: "Bilan du soir"
        Accessible.onPressAction: clicked(null)
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: report.open()
    }
}
