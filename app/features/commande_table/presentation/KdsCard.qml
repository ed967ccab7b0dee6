pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 44
                radius: cadre.radius
                color: Qt.rgba(card.teinte.r, card.teinte.g, card.teinte.b, 0.15)
                RowLayout {
                    anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
                    spacing: 8
                    AppIcon {
                        name: card.modeFamille === "LIVRAISON" ? "send"
                            : card.modeFamille === "A_EMPORTER" ? "package" : "restaurant"
                        size: 20
                        color: card.teinte
                    }
                    Label {
                        objectName: "kdsMode"
                        Layout.fillWidth: true
                        text: card.modeLabel
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: AppTheme.titleMedium
                        color: card.teinte
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "kdsAge"
                        text: card.age + " min"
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
                        visible: card.note !== ""
                        width: parent.width
                        height: noteLabel.implicitHeight + 16
                        radius: 8
                        color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.15)
                        Label {
                            id: noteLabel
                            anchors { fill: parent; margins: 8 }
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            text: "📝 " + card.note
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
                    onClicked: card.imprimer(card.commandeId)
                }
                Item { Layout.fillWidth: true }
                Label {
                    objectName: card.objectName + "_issue"
                    visible: card.partie
                    textFormat: Text.PlainText
                    text: card.issue
                    font: AppTheme.titleMedium
                    color: card.issue === "Servie" ? AppColors.success : AppColors.textMuted
                }
                AppButton {
                    objectName: card.objectName + "_action"
                    visible: !card.partie
                    // An unknown outcome is checked with the back end before
                    // the card offers anything again.
                    text: card.verification ? "Vérification…" : card.enPreparation ? "Prête" : "Commencer"
                    iconName: card.enPreparation && !card.verification ? "check" : ""
                    tone: card.enPreparation ? AppColors.success : AppColors.info
                    busy: card.occupe
                    enabled: !card.occupe && !card.verification
                    onClicked: card.statut(card.commandeId, card.enPreparation ? "SERVIE" : "EN_PREPARATION")
                }
            }
        }
    }
}
