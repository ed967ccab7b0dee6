import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Reservations to confirm and menu orders waiting, with a way to each.
AppCard {
    id: card
    objectName: "todoCard"
    property DashboardModel dash

    borderColor: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.35)

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 2
            spacing: 10
            AppIcon { name: "inbox"; size: 22; color: AppColors.gold }
            Label {
                textFormat: Text.PlainText
                text: "À traiter"
                font: AppTheme.titleMedium
                color: AppColors.textPrimary
            }
            DashboardPill {
                objectName: "todoCount"
                text: card.dash.toConfirm + card.dash.pendingOrders
            }
            Item { Layout.fillWidth: true }
        }
        TodoRow {
            objectName: "todoReservations"
            Layout.fillWidth: true
            visible: card.dash.toConfirm > 0
            iconName: "calendar"
            title: DashboardTexts.reservationsAConfirmer(card.dash.toConfirm)
            subtitle: DashboardTexts.reservationsAConfirmerOrigine(card.dash.toConfirm)
            onClicked: card.dash.selectDestination("Réservations")
        }
        TodoRow {
            objectName: "todoOrders"
            Layout.fillWidth: true
            visible: card.dash.pendingOrders > 0
            iconName: "restaurant"
            title: DashboardTexts.commandesEnAttente(card.dash.pendingOrders)
            subtitle: card.dash.ordersPreview
            onClicked: card.dash.openPendingOrders()
        }
    }
}
