import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The ticket units of a sale, one QR code each, to scan at the entrance or
// send by WhatsApp; "Voir le reçu PDF" leads to the receipt. The guest must
// receive these codes: only that button (or Escape) closes the sheet.
BottomSheet {
    id: sheet
    objectName: "ticketsSheet"
    title: "Tickets générés"
    maxHeightRatio: 1
    keptOpen: true

    signal voirRecu(var vente)

    function openFor(vente) {
        tickets.vente = vente
        open()
    }

    primaryText: "Voir le reçu PDF"
    onPrimaryClicked: {
        const sale = tickets.vente
        close()
        voirRecu(sale)
    }

    PosTicketsModel { id: tickets }

    RowLayout {
        width: parent.width
        spacing: 8
        Rectangle {
            objectName: "ticketsBanner"
            Layout.fillWidth: true
            implicitHeight: 44
            radius: 10
            color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.12)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                spacing: 8
                AppIcon { name: "check"; size: 18; color: AppColors.success }
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: tickets.unites.length + " ticket(s) générés"; color: AppColors.success; font.bold: true }
            }
        }
        AppButton {
            objectName: "ticketsWhatsApp"
            variant: "outlined"
            iconName: "chat"
            text: "WhatsApp"
            onClicked: tickets.partagerWhatsApp()
        }
    }

    Flow {
        width: parent.width
        spacing: 10
        Repeater {
            model: tickets.unites
            Rectangle {
                id: card
                required property var modelData
                objectName: "ticketCard_" + modelData.numero
                width: parent.width >= 560 ? (parent.width - 10) / 2 : parent.width
                height: 104
                radius: 12
                color: AppColors.surface
                border.color: AppColors.border
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 12
                    Rectangle {
                        width: 84; height: 84; radius: 6; color: "white"
                        QrImage { objectName: "ticketQr_" + card.modelData.numero; anchors.centerIn: parent; text: card.modelData.code; size: 80 }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { textFormat: Text.PlainText; text: "Ticket #" + card.modelData.numero; color: AppColors.gold; font.bold: true }
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.modelData.nom; font.bold: true; color: AppColors.textPrimary; elide: Text.ElideRight }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: card.modelData.code
                            font: AppTheme.bodySmall
                            color: AppColors.textMuted
                            wrapMode: Text.WrapAnywhere
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }
}
