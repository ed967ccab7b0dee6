pragma ComponentBehavior: Bound
import QtQuick
import Zelka.App

// One order on the kitchen display: how it leaves, its age, its lines, and
// the cook's buttons. A delegate of KdsModel.commandes: each role is one of
// its properties, so a read that changes the age alone redraws the badge
// alone. A card whose order just left ("partie") stays in place for a while,
// saying what the order became, and offers nothing.
Item {
    id: card
    required property string commandeId
    required property string reference
    required property bool enPreparation
    required property string modeFamille
    required property string modeLabel
    required property var lignes
    required property string note
    required property int age
    required property string ageNiveau
    required property bool occupe
    required property bool verification
    required property bool partie
    required property string issue
    signal statut(string id, string statut)
    signal imprimer(string id)

    readonly property color teinte: modeFamille === "LIVRAISON" ? AppColors.info
                                  : modeFamille === "A_EMPORTER" ? AppColors.warning : AppColors.gold
    readonly property color couleurAge: ageNiveau === "success" ? AppColors.success
                                      : ageNiveau === "warning" ? AppColors.warning : AppColors.error

    Rectangle {
        id: cadre
        anchors.fill: parent
        anchors.margins: 6
        radius: 12
        color: AppColors.card
        border.width: card.enPreparation ? 1.5 : 1
        border.color: card.enPreparation ? Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.5)
                                         : AppColors.border
        opacity: card.partie ? 0.6 : 1
        clip: true

        // Anchors rather than layouts: every text gets its real width as it
        // is made, so a wrapped line is laid out once, not first at width 0
        // (a grid of cards opening would pay for that on every line). Plain
        // texts with their font and colour given, not the style's labels:
        // a card has a dozen of them, and a label costs twice as much to make.
        Rectangle {
            id: entete
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 44
            radius: cadre.radius
            color: Qt.rgba(card.teinte.r, card.teinte.g, card.teinte.b, 0.15)
            AppIcon {
                id: modeIcone
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                name: card.modeFamille === "LIVRAISON" ? "send"
                    : card.modeFamille === "A_EMPORTER" ? "package" : "restaurant"
                size: 20
                color: card.teinte
            }
            Text {
                objectName: "kdsMode"
                anchors { left: modeIcone.right; leftMargin: 8; right: ageLabel.left; rightMargin: 8
                          verticalCenter: parent.verticalCenter }
                text: card.modeLabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: AppTheme.titleMedium
                color: card.teinte
            }
            Text {
                id: ageLabel
                objectName: "kdsAge"
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: card.age + " min"
                font: AppTheme.titleMedium
                color: card.couleurAge
            }
        }

        Flickable {
            id: contenu
            anchors { left: parent.left; right: parent.right; top: entete.bottom; bottom: pied.top; margins: 12 }
            contentHeight: colonne.implicitHeight
            clip: true
            Column {
                id: colonne
                width: contenu.width
                spacing: 6
                Text {
                    objectName: "kdsReference"
                    width: parent.width
                    text: card.reference
                    textFormat: Text.PlainText
                    font: AppTheme.bodySmall
                    color: AppColors.textMuted
                }
                Repeater {
                    model: card.lignes
                    delegate: Column {
                        id: ligne
                        required property var modelData
                        width: colonne.width
                        spacing: 2
                        Item {
                            width: parent.width
                            height: Math.max(quantite.height, produit.height)
                            Text {
                                id: quantite
                                textFormat: Text.PlainText
                                text: ligne.modelData.quantite + "×  "
                                font.pixelSize: AppTheme.bodyLarge.pixelSize
                                font.bold: true
                                color: AppColors.gold
                            }
                            Text {
                                id: produit
                                objectName: "kdsProduit"
                                x: quantite.width
                                width: parent.width - quantite.width
                                wrapMode: Text.WordWrap
                                textFormat: Text.PlainText
                                text: ligne.modelData.nomProduit
                                font: AppTheme.bodyLarge
                                color: AppColors.textPrimary
                            }
                        }
                        Text {
                            visible: ligne.modelData.optionsTexte !== ""
                            leftPadding: 16
                            width: parent.width
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            font: AppTheme.bodyLarge
                            text: ligne.modelData.optionsTexte
                            color: AppColors.info
                        }
                        Text {
                            visible: ligne.modelData.note !== ""
                            leftPadding: 16
                            width: parent.width
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            font: AppTheme.bodyLarge
                            // Laid out only when there is a note: the emoji
                            // alone costs a fallback font's shaping.
                            text: ligne.modelData.note !== "" ? "📝 " + ligne.modelData.note : ""
                            color: AppColors.textMuted
                        }
                    }
                }
                Rectangle {
                    visible: card.note !== ""
                    width: parent.width
                    height: noteLabel.implicitHeight + 16
                    radius: 8
                    color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.15)
                    Text {
                        id: noteLabel
                        x: 8
                        y: 8
                        width: parent.width - 16
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        font: AppTheme.bodyLarge
                        text: card.note !== "" ? "📝 " + card.note : ""
                        color: AppColors.textPrimary
                    }
                }
            }
        }

        Item {
            id: pied
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
            height: action.implicitHeight
            AppIconButton {
                objectName: card.objectName + "_imprimer"
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                iconName: "print"
                toolTip: "Ticket cuisine"
                Accessible.name: "Ticket cuisine, commande " + card.reference
                onClicked: card.imprimer(card.commandeId)
            }
            Text {
                objectName: card.objectName + "_issue"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                visible: card.partie
                textFormat: Text.PlainText
                text: card.issue
                font: AppTheme.titleMedium
                color: card.issue === "Servie" ? AppColors.success : AppColors.textMuted
            }
            AppButton {
                id: action
                objectName: card.objectName + "_action"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: implicitWidth
                visible: !card.partie
                // An unknown outcome is checked with the back end before
                // the card offers anything again.
                text: card.verification ? "Vérification…" : card.enPreparation ? "Prête" : "Commencer"
                accessibleName: text + ", commande " + card.reference
                iconName: card.enPreparation && !card.verification ? "check" : ""
                tone: card.enPreparation ? AppColors.success : AppColors.info
                busy: card.occupe
                enabled: !card.occupe && !card.verification
                onClicked: card.statut(card.commandeId, card.enPreparation ? "SERVIE" : "EN_PREPARATION")
            }
        }
    }
}
