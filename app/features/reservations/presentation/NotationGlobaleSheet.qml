pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Noter les prestataires": every provider not rated yet, stars and a
// comment each; "Valider les notes" hands on those given at least one star.
BottomSheet {
    id: sheet
    objectName: "notationGlobaleSheet"
    title: "Noter les prestataires"
    titleIcon: "star"
    titleIconColor: "#F59E0B"
    property var prestataires: []

    signal validated(var notes)

    function openFor(list) { prestataires = list; open() }

    primaryText: "Valider les notes"
    onPrimaryClicked: {
        const notes = []
        for (let i = 0; i < cards.count; ++i) {
            const card = cards.itemAt(i)
            if (card.rating >= 1)
                notes.push({ id: card.modelData.id, note: card.rating, commentaire: card.comment })
        }
        close()
        if (notes.length > 0)
            sheet.validated(notes)
    }

    Label {
        objectName: "notationGlobaleCount"
        textFormat: Text.PlainText
        topPadding: -8
        text: sheet.prestataires.length + " prestataire(s) à noter"
        font: AppTheme.bodySmall
        color: AppColors.textMuted
    }

    Repeater {
        id: cards
        model: sheet.prestataires
        AppCard {
            id: card
            required property var modelData
            required property int index
            readonly property int rating: stars.value
            readonly property string comment: commentField.text
            readonly property color typeColour: modelData.typeColor
            width: parent ? parent.width : 0
            ColumnLayout {
                width: parent.width
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Rectangle {
                        implicitWidth: chipLabel.implicitWidth + 14
                        implicitHeight: chipLabel.implicitHeight + 4
                        radius: height / 2
                        color: Qt.rgba(card.typeColour.r, card.typeColour.g, card.typeColour.b, 0.1)
                        Label { id: chipLabel; textFormat: Text.PlainText; anchors.centerIn: parent; text: card.modelData.typeLabel; font.pixelSize: 11; font.bold: true; color: card.typeColour }
                    }
                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.modelData.nom; font.bold: true; color: AppColors.textPrimary; elide: Text.ElideRight }
                }
                StarRow { id: stars; Layout.alignment: Qt.AlignHCenter; interactive: true; size: 28; namePrefix: "notationGlobaleStar_" + card.index }
                AppTextField { id: commentField; objectName: "notationGlobaleComment_" + card.index; Layout.fillWidth: true; placeholderText: "Commentaire (optionnel)" }
            }
        }
    }
}
