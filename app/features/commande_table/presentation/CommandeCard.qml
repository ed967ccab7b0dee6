pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One menu order on the desk: how it leaves, its status, its lines, the
// delivery place, the customer, the total, and on an unpaid order the
// status menu and "Encaisser". `commande` is a card of MenuCommandesModel;
// the other state comes from the same row. A card whose order just left
// (`partie`) stays in place for a while, saying what it became (`issue`),
// and offers nothing.
AppCard {
    id: card
    property var commande: ({})
    // An action of this card is on its way, or its outcome is being checked.
    property bool occupe: false
    property bool locationOccupee: false
    property bool verification: false
    property bool partie: false
    property string issue: ""
    signal statut(string statut)
    signal payer()
    signal etapeLocation(string etape)
    // A delivery step is made: the owner reads its list again.
    signal actualiser()

    function couleur(role) {
        return role === "warning" ? AppColors.warning : role === "info" ? AppColors.info
             : role === "gold" ? AppColors.gold : role === "success" ? AppColors.success : AppColors.textMuted
    }
    readonly property color teinte: commande.modeFamille === "LIVRAISON" ? AppColors.info
                                  : commande.modeFamille === "A_EMPORTER" ? AppColors.warning : AppColors.gold
    readonly property color couleurStatut: couleur(commande.statutCouleur)

    ColumnLayout {
        id: contenu
        width: card.availableWidth
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Rectangle {
                implicitWidth: modeRow.implicitWidth + 16
                implicitHeight: 28
                radius: 8
                color: Qt.rgba(card.teinte.r, card.teinte.g, card.teinte.b, 0.14)
                Row {
                    id: modeRow
                    anchors.centerIn: parent
                    spacing: 6
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: card.commande.modeFamille === "LIVRAISON" ? "send"
                            : card.commande.modeFamille === "A_EMPORTER" ? "package" : "restaurant"
                        size: 16
                        color: card.teinte
                    }
                    Label { text: card.commande.modeLabel; textFormat: Text.PlainText; color: card.teinte; font.bold: true }
                }
            }
            Label {
                Layout.fillWidth: true
                text: card.commande.reference
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: AppTheme.bodySmall
                color: AppColors.textMuted
            }
            AppIcon { visible: card.commande.confirme === true; name: "check_circle"; size: 18; color: AppColors.success }
            Rectangle {
                implicitWidth: statutLabel.implicitWidth + 16
                implicitHeight: 26
                radius: 13
                color: Qt.rgba(card.couleurStatut.r, card.couleurStatut.g, card.couleurStatut.b, 0.14)
                Label {
                    id: statutLabel
                    objectName: "statutChip"
                    anchors.centerIn: parent
                    text: card.commande.statutLabel
                    textFormat: Text.PlainText
                    font.bold: true
                    color: card.couleurStatut
                }
            }
        }

        RowLayout {
            visible: card.commande.confirme === true
            spacing: 6
            AppIcon { name: "check"; size: 16; color: AppColors.success }
            Label { textFormat: Text.PlainText; text: "Réception confirmée par le client"; color: AppColors.success }
        }

        Repeater {
            model: card.commande.lignes
            delegate: RowLayout {
                id: ligne
                required property var modelData
                Layout.fillWidth: true
                Label { textFormat: Text.PlainText; Layout.alignment: Qt.AlignTop; text: ligne.modelData.quantite + "×  "; font.bold: true; color: AppColors.gold }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label { Layout.fillWidth: true; text: ligne.modelData.nomProduit; textFormat: Text.PlainText; wrapMode: Text.WordWrap; color: AppColors.textPrimary }
                    Label {
                        Layout.fillWidth: true
                        visible: ligne.modelData.optionsTexte !== ""
                        text: ligne.modelData.optionsTexte
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: AppTheme.bodySmall
                        color: AppColors.textMuted
                    }
                    Label {
                        objectName: "ligneNote"
                        Layout.fillWidth: true
                        visible: ligne.modelData.note !== ""
                        text: ligne.modelData.note !== "" ? "📝 " + ligne.modelData.note : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: AppTheme.bodySmall
                        color: AppColors.textMuted
                    }
                }
                Label { textFormat: Text.PlainText; Layout.alignment: Qt.AlignTop; text: ligne.modelData.montant; font: AppTheme.bodySmall; color: AppColors.textMuted }
            }
        }

        Rectangle {
            visible: card.commande.blocLivraison === true
            Layout.fillWidth: true
            implicitHeight: livraison.implicitHeight + 20
            radius: 10
            color: Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.08)
            border.color: Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.4)
            ColumnLayout {
                id: livraison
                anchors { fill: parent; margins: 10 }
                spacing: 4
                Label { visible: (card.commande.zone || "") !== ""; text: "Zone : " + card.commande.zone; textFormat: Text.PlainText; font.bold: true; color: AppColors.textPrimary }
                Label { visible: (card.commande.adresse || "") !== ""; Layout.fillWidth: true; wrapMode: Text.WordWrap; text: card.commande.adresse; textFormat: Text.PlainText; color: AppColors.textPrimary }
                Label { visible: (card.commande.telephone || "") !== ""; text: card.commande.telephone; textFormat: Text.PlainText; color: AppColors.textPrimary }
                Label { textFormat: Text.PlainText; text: "💵 Paiement à la livraison"; font: AppTheme.bodySmall; color: AppColors.textMuted }
            }
        }

        Rectangle {
            objectName: card.objectName + "_location"
            visible: card.commande.estLocation === true
            Layout.fillWidth: true
            implicitHeight: location.implicitHeight + 20
            radius: 10
            color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.08)
            ColumnLayout {
                id: location
                anchors { fill: parent; margins: 10 }
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    AppIcon { name: "sync"; size: 18; color: AppColors.gold }
                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.commande.location || ""; color: AppColors.textPrimary }
                    Label { textFormat: Text.PlainText; visible: (card.commande.caution || "") !== ""; text: card.commande.caution || ""; color: AppColors.gold }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: "Statut : " + (card.commande.etapeLocation || "")
                        textFormat: Text.PlainText
                        color: AppColors.textMuted
                    }
                    AppButton {
                        objectName: card.objectName + "_etapeSuivante"
                        visible: (card.commande.etapeSuivante || "") !== "" && !card.partie
                        text: card.commande.etapeSuivanteLabel || ""
                        accessibleName: text + ", commande " + (card.commande.reference || "")
                        busy: card.locationOccupee
                        busyHidesText: true
                        enabled: !busy && !card.verification
                        onClicked: card.etapeLocation(card.commande.etapeSuivante)
                    }
                }
            }
        }

        Label {
            visible: card.commande.client !== ""
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: card.commande.client
            font: AppTheme.bodySmall
            color: AppColors.textMuted
        }

        LivraisonControles {
            Layout.fillWidth: true
            visible: card.commande.controlesLivraison === true && !card.partie
            prefixe: card.objectName + "_livraison"
            commande: visible ? card.commande : ({})
            onActualiser: card.actualiser()
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }

        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label { textFormat: Text.PlainText; objectName: "commandeTotal"; text: card.commande.total; font: AppTheme.titleLarge; color: AppColors.textPrimary }
                Label { textFormat: Text.PlainText; visible: card.commande.frais !== ""; text: card.commande.frais; font: AppTheme.bodySmall; color: AppColors.textMuted }
            }
            Item { Layout.fillWidth: true }
            RowLayout {
                visible: card.commande.payee === true && !card.partie
                spacing: 6
                AppIcon { name: "check"; size: 18; color: AppColors.success }
                Label { textFormat: Text.PlainText; objectName: "commandePayee"; text: "Payé"; font.bold: true; color: AppColors.success }
            }
            Label {
                objectName: card.objectName + "_issue"
                visible: card.partie
                textFormat: Text.PlainText
                text: card.issue
                font.bold: true
                color: AppColors.textMuted
            }
            AppIconButton {
                objectName: card.objectName + "_statuts"
                visible: card.commande.payee !== true && !card.partie
                enabled: !card.occupe
                iconName: "settings"
                toolTip: "Changer le statut"
                Accessible.name: "Changer le statut, commande " + (card.commande.reference || "")
                onClicked: menu.open()
                AppMenu {
                    id: menu
                    Repeater {
                        model: [["EN_ATTENTE", "En attente"], ["EN_PREPARATION", "En préparation"], ["SERVIE", "Servie"],
                                ["ANNULEE", "Annulée"]]
                        delegate: AppMenuItem {
                            required property var modelData
                            objectName: card.objectName + "_statut_" + modelData[0]
                            text: modelData[1]
                            tone: modelData[0] === "ANNULEE" ? AppColors.error : AppColors.textPrimary
                            onTriggered: card.statut(modelData[0])
                        }
                    }
                }
            }
            AppButton {
                objectName: card.objectName + "_encaisser"
                visible: card.commande.payee !== true && !card.partie
                text: card.verification ? "Vérification…" : "Encaisser"
                accessibleName: text + ", commande " + (card.commande.reference || "")
                iconName: "wallet"
                tone: AppColors.success
                busy: card.occupe && !card.verification
                enabled: !card.occupe
                onClicked: card.payer()
            }
        }
    }
}
