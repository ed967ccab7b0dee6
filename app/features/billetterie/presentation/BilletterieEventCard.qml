import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One ticketing event in the list: title and sale state, place, tickets sold
// and takings, and its two actions.
AppCard {
    id: card
    // BilletterieUi.carte(event)
    property var view: ({})
    signal share()
    signal details()

    ColumnLayout {
        width: parent.width
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                objectName: "eventTitle"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: card.view.titre
                font: AppTheme.titleMedium
                color: AppColors.textPrimary
            }
            Label {
                objectName: "eventState"
                textFormat: Text.PlainText
                text: card.view.ouvert ? "En vente" : "Fermé"
                font: AppTheme.bodySmall
                color: card.view.ouvert ? AppColors.success : AppColors.textMuted
            }
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: card.view.lieu !== ""
            elide: Text.ElideRight
            text: "📍 " + card.view.lieu
            color: AppColors.textMuted
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 0
                Label { objectName: "eventSold"; textFormat: Text.PlainText; text: String(card.view.vendus); font: AppTheme.titleLarge; color: AppColors.textPrimary }
                Label { textFormat: Text.PlainText; text: "Tickets vendus"; font: AppTheme.bodySmall; color: AppColors.textMuted }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 0
                Label { objectName: "eventRevenue"; textFormat: Text.PlainText; text: card.view.revenu; font: AppTheme.titleLarge; color: AppColors.gold }
                Label { textFormat: Text.PlainText; text: "Revenu"; font: AppTheme.bodySmall; color: AppColors.textMuted }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppButton {
                objectName: "eventShare"
                Layout.fillWidth: true
                variant: "text"
                iconName: "share"
                text: "Partager le lien"
                accessibleName: text + ", " + (card.view.titre || "")
                onClicked: card.share()
            }
            AppButton {
                objectName: "eventDetails"
                Layout.fillWidth: true
                variant: "text"
                tone: AppColors.textMuted
                iconName: "notes"
                text: "Détails"
                accessibleName: text + ", " + (card.view.titre || "")
                onClicked: card.details()
            }
        }
    }
}
