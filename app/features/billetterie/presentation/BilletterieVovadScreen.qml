pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Événement": one ticketing event, its public sale link with the switch of
// its sale, its ticket types and the tickets sold.
PageScaffold {
    id: page
    objectName: "billetterieVovadScreen"
    title: "Événement"

    property string eventId: ""

    BilletterieEvenement {
        id: evenement
        eventId: page.eventId
    }
    readonly property var carte: BilletterieUi.carte(evenement.event)
    readonly property var types: BilletterieUi.types(evenement.event)
    readonly property var tickets: BilletterieUi.tickets(evenement.event)

    TextShareSheet { id: shareSheet }

    BusyIndicator {
        anchors.centerIn: parent
        visible: evenement.loading
        running: visible
        Material.accent: AppColors.gold
    }

    Label {
        objectName: "billetterieVovadError"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        visible: !evenement.loading && evenement.error !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Erreur : " + evenement.error
        color: AppColors.error
    }

    Flickable {
        id: flick
        objectName: "billetterieVovadContent"
        anchors.fill: parent
        visible: !evenement.loading && evenement.error === ""
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(flick.width - 2 * Responsive.hPad(flick.width), 760)
            x: (flick.width - width) / 2
            y: 16
            spacing: 12

            Label {
                objectName: "billetterieVovadTitre"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: page.carte.titre
                font: AppTheme.titleLarge
                color: AppColors.textPrimary
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: page.carte.lieu !== ""
                wrapMode: Text.WordWrap
                text: "📍 " + page.carte.lieu
                color: AppColors.textMuted
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: link.implicitHeight + 28
                radius: 14
                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.1)
                border.color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.4)
                ColumnLayout {
                    id: link
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 8
                    Label { textFormat: Text.PlainText; text: "Lien public de vente"; font: AppTheme.bodyMedium; color: AppColors.gold }
                    TextEdit {
                        objectName: "billetterieVovadLien"
                        Layout.fillWidth: true
                        text: page.carte.lien
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        font: AppTheme.bodyMedium
                        color: AppColors.textPrimary
                        selectionColor: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.3)
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        AppButton {
                            objectName: "billetterieVovadPartager"
                            iconName: "share"
                            text: "Partager"
                            onClicked: shareSheet.openFor(page.carte.partage)
                        }
                        AppButton {
                            objectName: "billetterieVovadBascule"
                            variant: "outlined"
                            text: evenement.ouvert ? "Fermer la vente" : "Rouvrir"
                            onClicked: evenement.basculer(!evenement.ouvert)
                        }
                    }
                }
            }

            SectionTitle { Layout.fillWidth: true; text: "Types de tickets" }
            Repeater {
                model: page.types
                delegate: Rectangle {
                    id: typeRow
                    required property var modelData
                    required property int index
                    objectName: "billetterieVovadType_" + index
                    Layout.fillWidth: true
                    implicitHeight: 52
                    radius: 12
                    color: AppColors.card
                    border.color: AppColors.border
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        spacing: 10
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: typeRow.modelData.nom; color: AppColors.textPrimary; font: AppTheme.bodyLarge }
                        Label { objectName: "typeVendus"; textFormat: Text.PlainText; text: typeRow.modelData.vendus; color: AppColors.textMuted }
                        Label { textFormat: Text.PlainText; text: typeRow.modelData.prix; color: AppColors.gold; font: AppTheme.bodyMedium }
                    }
                }
            }

            SectionTitle {
                objectName: "billetterieVovadTicketsTitre"
                Layout.fillWidth: true
                text: "Tickets vendus (" + page.tickets.length + ")"
            }
            Label {
                textFormat: Text.PlainText
                visible: page.tickets.length === 0
                text: "Aucun ticket vendu pour l'instant."
                color: AppColors.textMuted
            }
            Repeater {
                model: page.tickets
                delegate: RowLayout {
                    id: ticketRow
                    required property var modelData
                    required property int index
                    objectName: "billetterieVovadTicket_" + index
                    Layout.fillWidth: true
                    spacing: 10
                    AppIcon {
                        name: ticketRow.modelData.entre ? "check_circle" : "ticket"
                        size: 20
                        color: ticketRow.modelData.entre ? AppColors.success : AppColors.textMuted
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: ticketRow.modelData.nom; color: AppColors.textPrimary }
                        Label {
                            objectName: "ticketEtat"
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            text: ticketRow.modelData.code + " · " + ticketRow.modelData.etat
                            font: AppTheme.bodySmall
                            color: AppColors.textMuted
                        }
                    }
                    Label { textFormat: Text.PlainText; text: ticketRow.modelData.prix; color: AppColors.textPrimary }
                }
            }
        }
    }
}
