import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The selected order beside the grid on a wide window: its lines, customer,
// discount, totals, the clear button and "Encaisser".
Rectangle {
    id: panel
    objectName: "posPanierPanel"
    required property PosVenteModel vente
    signal remise()
    signal client()
    signal encaisser()
    readonly property bool vide: vente.lignes.length === 0

    color: AppColors.surface

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 8
            AppIcon { name: "cart"; size: 20; color: AppColors.gold }
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Commande en cours"; font: AppTheme.titleMedium; color: AppColors.textPrimary }
            Label {
                objectName: "panierArticles"
                textFormat: Text.PlainText
                visible: !panel.vide
                text: panel.vente.nbArticles + " article(s)"
                color: AppColors.textMuted
                font: AppTheme.bodySmall
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "panierVide"
                anchors.centerIn: parent
                visible: panel.vide
                spacing: 6
                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "cart"; size: 40; color: AppColors.textMuted; opacity: 0.6 }
                Label { textFormat: Text.PlainText; Layout.alignment: Qt.AlignHCenter; text: "Aucun article"; color: AppColors.textPrimary; font: AppTheme.bodyLarge }
                Label { textFormat: Text.PlainText; Layout.alignment: Qt.AlignHCenter; text: "Cliquez un produit pour l'ajouter"; color: AppColors.textMuted; font: AppTheme.bodySmall }
            }

            ListView {
                objectName: "panierLignes"
                anchors.fill: parent
                visible: !panel.vide
                clip: true
                model: panel.vente.lignes
                delegate: RowLayout {
                    id: row
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    height: Math.max(56, implicitHeight)
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        spacing: 2
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: row.modelData.nom; elide: Text.ElideRight; color: AppColors.textPrimary; font.pixelSize: 14 }
                        Label { textFormat: Text.PlainText; text: row.modelData.montant; color: AppColors.gold; font.pixelSize: 12; font.bold: true }
                        // Selling past the stock is allowed; the line says so before checkout.
                        Label {
                            textFormat: Text.PlainText
                            objectName: "alerteStock_" + row.modelData.produitId
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: row.modelData.alerteStock ? "⚠ " + row.modelData.alerteStock : ""
                            color: AppColors.warning
                            font.pixelSize: 11
                            elide: Text.ElideRight
                        }
                    }
                    PosQteButton { objectName: "moins_" + row.modelData.produitId; iconName: ""; onClicked: panel.vente.updateQte(row.modelData.produitId, -1) }
                    Label { textFormat: Text.PlainText; Layout.preferredWidth: 26; horizontalAlignment: Text.AlignHCenter; text: row.modelData.quantite; font.bold: true; color: AppColors.textPrimary }
                    PosQteButton { objectName: "plus_" + row.modelData.produitId; Layout.rightMargin: 16; iconName: "add"; onClicked: panel.vente.updateQte(row.modelData.produitId, 1) }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: !panel.vide
            spacing: 0
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }

            ItemDelegate {
                objectName: "panierClient"
                Accessible.name: panel.vente.clientNom === null ? "Ajouter un client" : panel.vente.clientNom
                Layout.fillWidth: true
                onClicked: panel.client()
                contentItem: RowLayout {
                    spacing: 8
                    AppIcon { name: "person"; size: 18; color: panel.vente.clientNom === null ? AppColors.textMuted : AppColors.gold }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: panel.vente.clientNom === null ? "Ajouter un client" : panel.vente.clientNom
                        color: panel.vente.clientNom === null ? AppColors.textMuted : AppColors.gold
                        elide: Text.ElideRight
                    }
                    AppIcon { visible: panel.vente.clientNom !== null; name: "edit"; size: 14; color: AppColors.gold }
                }
            }
            ItemDelegate {
                objectName: "panierRemise"
                Accessible.name: panel.vente.remise === null ? "Ajouter une remise" : "Remise " + panel.vente.remiseLabel
                Layout.fillWidth: true
                onClicked: panel.remise()
                contentItem: RowLayout {
                    spacing: 8
                    AppIcon { name: "tag"; size: 18; color: panel.vente.remise === null ? AppColors.textMuted : AppColors.success }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: panel.vente.remise === null ? "Ajouter une remise" : "Remise " + panel.vente.remiseLabel
                        color: panel.vente.remise === null ? AppColors.textMuted : AppColors.success
                    }
                    Label {
                        textFormat: Text.PlainText
                        visible: panel.vente.remise !== null
                        text: "-" + Formats.money(panel.vente.montantRemise)
                        color: AppColors.success
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 4
                spacing: 8
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Total"; font: AppTheme.titleMedium; color: AppColors.textPrimary }
                Label {
                    objectName: "panierBrut"
                    textFormat: Text.PlainText
                    visible: panel.vente.remise !== null
                    text: Formats.money(panel.vente.totalBrut)
                    font.strikeout: true
                    color: AppColors.error
                }
                Label {
                    objectName: "panierNet"
                    textFormat: Text.PlainText
                    text: Formats.money(panel.vente.totalNet)
                    font.pixelSize: 22
                    font.bold: true
                    color: AppColors.gold
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 10
                AppIconButton {
                    objectName: "panierVider"
                    iconName: "delete"
                    iconColor: AppColors.error
                    toolTip: "Vider la commande"
                    onClicked: panel.vente.clearPanier()
                }
                AppButton {
                    objectName: "panierEncaisser"
                    // Nothing is sold on a register that no longer exists.
                    enabled: !panel.vente.caisseIntrouvable
                    Layout.fillWidth: true
                    iconName: "point_of_sale"
                    text: "Encaisser"
                    onClicked: panel.encaisser()
                }
            }
        }
    }
    Rectangle { anchors.left: parent.left; width: 1; height: parent.height; color: AppColors.border }
}
