import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One key figure: {label, value, unit, icon, tint}.
AppCard {
    id: card
    property var figure: ({})
    readonly property color tint: AppColors[figure.tint || "gold"]

    objectName: "figure_" + (figure.label || "")
    padding: 14

    ColumnLayout {
        anchors.fill: parent
        spacing: 4
        DashboardTintBox {
            Layout.bottomMargin: 6
            iconName: card.figure.icon || ""
            tint: card.tint
            size: 36
        }
        Label {
            objectName: "figureValue"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: card.figure.value || ""
            font.pixelSize: 22
            font.bold: true
            // Large amounts shrink a little before they are cut.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 15
            color: card.tint
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: (card.figure.unit || "") !== ""
            text: card.figure.unit || ""
            font: AppTheme.bodySmall
            color: AppColors.textMuted
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: card.figure.label || ""
            font: AppTheme.titleMedium
            color: AppColors.textPrimary
            elide: Text.ElideRight
        }
    }
}
