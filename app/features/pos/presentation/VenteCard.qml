import QtQuick
import QtQuick.Layouts
import Zelka.App

// One sale of the history: time, payment, discount, waiter, receipt mark,
// amounts and lines; a cancelled sale is struck through and faded. Plain
// texts with their font and colour given rather than the style's labels: the
// history opens on a screenful of these cards, and a label costs twice as
// much to make.
Rectangle {
    id: card
    property var vente: ({})
    signal annuler()

    readonly property bool annule: vente.annule === true
    readonly property color errorTint: Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.08)

    implicitHeight: column.implicitHeight + 24
    radius: 14
    color: annule ? errorTint : AppColors.card
    border.color: annule ? Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.3) : AppColors.border
    opacity: annule ? 0.6 : 1

    component Pill: Rectangle {
        property alias text: pillLabel.text
        property color tone: AppColors.info
        property bool bold: false
        implicitWidth: pillLabel.implicitWidth + 14
        implicitHeight: pillLabel.implicitHeight + 6
        radius: 8
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
        Text { textFormat: Text.PlainText; id: pillLabel; anchors.centerIn: parent; color: parent.tone; font.pixelSize: 12; font.bold: parent.bold }
    }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text { textFormat: Text.PlainText; text: card.vente.heure || ""; font: AppTheme.bodyLarge; color: AppColors.textMuted }
            Pill { visible: card.annule; text: "ANNULÉ"; tone: AppColors.error; bold: true }
            Pill { visible: !card.annule; text: card.vente.mode || "" }
            Pill { visible: !card.annule && (card.vente.remise || "") !== ""; text: card.vente.remise || ""; tone: AppColors.success }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: (card.vente.serveur || "") !== "" ? "👤 " + card.vente.serveur : ""
                font: AppTheme.bodyLarge
                color: AppColors.textMuted
                elide: Text.ElideRight
            }
            AppIcon { visible: card.vente.recu === true && !card.annule; name: "check"; size: 16; color: "#25D366" }
            ColumnLayout {
                spacing: 0
                Text {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignRight
                    visible: !card.annule && (card.vente.remise || "") !== ""
                    text: card.vente.brut || ""
                    font.strikeout: true
                    font.pixelSize: 11
                    color: AppColors.error
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignRight
                    text: card.vente.total || ""
                    font.pixelSize: 14
                    font.bold: true
                    font.strikeout: card.annule
                    color: card.annule ? AppColors.error : AppColors.gold
                }
            }
            AppIconButton {
                objectName: "annulerVente_" + (card.vente.id || "")
                visible: !card.annule
                iconName: "close"
                iconColor: AppColors.error
                iconSize: 18
                toolTip: "Annuler la vente"
                Accessible.name: "Annuler la vente de " + (card.vente.heure || "") + ", " + (card.vente.total || "")
                onClicked: card.annuler()
            }
        }

        Text {
            textFormat: Text.PlainText
            visible: card.annule && (card.vente.motif || "") !== ""
            text: "Motif : " + (card.vente.motif || "")
            font.pixelSize: 14
            font.italic: true
            color: AppColors.error
        }

        Repeater {
            model: card.vente.lignes || []
            RowLayout {
                id: ligne
                required property var modelData
                Layout.fillWidth: true
                spacing: 6
                // A cached image: an emoji on each line, laid out as text,
                // was half the cost of a card.
                AppEmoji { text: ligne.modelData.emoji; size: 18 }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: ligne.modelData.texte
                    font.pixelSize: 14
                    font.strikeout: card.annule
                    color: AppColors.textPrimary
                    elide: Text.ElideRight
                }
                Text { textFormat: Text.PlainText; text: ligne.modelData.montant; font.pixelSize: 14; font.strikeout: card.annule; color: AppColors.textMuted }
            }
        }
    }
}
