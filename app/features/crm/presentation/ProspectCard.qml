pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One prospect on the pipeline board: its name (and a bell when a
// follow-up is due), the wished event, the budget and a mark when a quote
// is linked.
ItemDelegate {
    id: card
    required property var modelData
    Accessible.name: modelData.nom
    signal opened(string id)
    objectName: "prospectCard_" + modelData.id
    padding: 12
    onClicked: card.opened(modelData.id)
    Keys.onReturnPressed: card.opened(modelData.id)

    background: Rectangle {
        radius: 12
        color: card.hovered ? Qt.lighter(AppColors.card, AppColors.isDark ? 1.15 : 0.98) : AppColors.card
        border.color: AppColors.border
        border.width: 1
    }
    contentItem: ColumnLayout {
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                objectName: "prospectCardNom"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.modelData.nom
                font.bold: true
                color: AppColors.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppIcon {
                objectName: "prospectCardBell"
                visible: card.modelData.aRelancer
                name: "bell_ring"
                size: 16
                color: AppColors.error
            }
        }
        Label {
            Layout.fillWidth: true
            visible: card.modelData.nomEvenement !== ""
            textFormat: Text.PlainText
            text: card.modelData.nomEvenement
            color: AppColors.textMuted
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        RowLayout {
            Layout.fillWidth: true
            visible: card.modelData.budget !== "" || card.modelData.devisLie
            Label {
                objectName: "prospectCardBudget"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.modelData.budget
                font.bold: true
                color: AppColors.gold
                elide: Text.ElideRight
            }
            AppIcon {
                visible: card.modelData.devisLie
                name: "document"
                size: 16
                color: AppColors.success
            }
        }
    }
}
