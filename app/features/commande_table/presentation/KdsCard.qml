pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One order on the kitchen display: how it leaves, its age, its lines, and
// the cook's buttons. `commande` is a row of KdsModel.commandes.
Rectangle {
    id: card
    property var commande: ({})
    signal statut(string id, string statut)
    signal imprimer()

    readonly property color teinte: commande.modeFamille === "LIVRAISON" ? AppColors.info
                                  : commande.modeFamille === "A_EMPORTER" ? AppColors.warning : AppColors.gold
    readonly property color couleurAge: commande.ageNiveau === "success" ? AppColors.success
                                      : commande.ageNiveau === "warning" ? AppColors.warning : AppColors.error

    radius: 12
    color: AppColors.card
    border.width: commande.enPreparation ? 1.5 : 1
    border.color: commande.enPreparation ? Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.5)
                                         : AppColors.border
    clip: true

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 44
            radius: card.radius
            color: Qt.rgba(card.teinte.r, card.teinte.g, card.teinte.b, 0.15)
            RowLayout {
                anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
                spacing: 8
                AppIcon {
                    name: card.commande.modeFamille === "LIVRAISON" ? "send"
                        : card.commande.modeFamille === "A_EMPORTER" ? "package" : "restaurant"
                    size: 20
                    color: card.teinte
                }
                Label {
                    objectName: "kdsMode"
                    Layout.fillWidth: true
                    text: card.commande.modeLabel
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: AppTheme.titleMedium
                    color: card.teinte
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "kdsAge"
                    text: card.commande.age + " min"
                    font: AppTheme.titleMedium
                    color: card.couleurAge
                }
            }
        }

        Flickable {
            id: contenu
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 12
            contentHeight: colonne.implicitHeight
            clip: true
            Column {
                id: colonne
                width: contenu.width
                spacing: 6
                Label {
                    objectName: "kdsReference"
                    width: parent.width
                    text: card.commande.reference
                    textFormat: Text.PlainText
                    font: AppTheme.bodySmall
                    color: AppColors.textMuted
                }
                Repeater {
                    model: card.commande.lignes
                    delegate: Column {
                        id: ligne
                        required property var modelData
                        width: colonne.width
                        spacing: 2
                        RowLayout {
                            width: parent.width
                            spacing: 0
                            Label {
                                textFormat: Text.PlainText
                                Layout.alignment: Qt.AlignTop
                                text: ligne.modelData.quantite + "×  "
                                font.pixelSize: AppTheme.bodyLarge.pixelSize
                                font.bold: true
                                color: AppColors.gold
                            }
                            Label {
                                objectName: "kdsProduit"
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                textFormat: Text.PlainText
                                text: ligne.modelData.nomProduit
                                font: AppTheme.bodyLarge
                                color: AppColors.textPrimary
                            }
                        }
                        Label {
                            visible: ligne.modelData.optionsTexte !== ""
                            leftPadding: 16
                            width: parent.width
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            text: ligne.modelData.optionsTexte
                            color: AppColors.info
                        }
                        Label {
                            visible: ligne.modelData.note !== ""
                            leftPadding: 16
                            width: parent.width
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            text: "📝 " + ligne.modelData.note
                            color: AppColors.textMuted
                        }
                    }
                }
                Rectangle {
                    visible: card.commande.note !== ""
                    width: parent.width
                    height: noteLabel.implicitHeight + 16
                    radius: 8
                    color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.15)
                    Label {
                        id: noteLabel
                        anchors { fill: parent; margins: 8 }
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        text: "📝 " + card.commande.note
                        color: AppColors.textPrimary
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            AppIconButton {
                objectName: card.objectName + "_imprimer"
                iconName: "print"
                toolTip: "Ticket cuisine"
                onClicked: card.imprimer()
            }
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: card.objectName + "_action"
                text: card.commande.enPreparation ? "Prête" : "Commencer"
                iconName: card.commande.enPreparation ? "check" : ""
                tone: card.commande.enPreparation ? AppColors.success : AppColors.info
                busy: card.commande.occupe === true
                enabled: !busy
                onClicked: card.statut(card.commande.id, card.commande.enPreparation ? "SERVIE" : "EN_PREPARATION")
            }
        }
    }
}
