import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Annuler la vente": a reason and, when the register has waiters, a
// manager's PIN; then the sale is marked cancelled on the device. The one
// who opened it hears `done` after a successful save.
BottomSheet {
    id: sheet
    objectName: "annulationSheet"
    saving: annulation.enregistrement
    title: "Annuler la vente"
    titleIcon: "cancel"
    titleIconColor: AppColors.error

    property string resume: ""
    signal done()

    function openFor(caisseId, vente) {
        annulation.caisseId = caisseId
        annulation.venteId = vente.id
        annulation.venteJour = vente.jour || ""
        annulation.motif = 0
        resume = vente.resume
        annulation.pad.vider()
        annulation.charger()
        open()
    }

    // Dismissed while it saves, the sheet starts nothing once the save ends.
    onAboutToHide: annulation.fermee()

    AnnulationModel {
        id: annulation
        onTermine: { sheet.close(); sheet.done() }
    }

    Rectangle {
        objectName: "annulationResume"
        width: parent.width
        height: 44
        radius: 10
        color: Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.1)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            spacing: 8
            AppIcon { name: "receipt"; size: 18; color: AppColors.error }
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: sheet.resume; color: AppColors.error; elide: Text.ElideRight }
        }
    }

    Label { textFormat: Text.PlainText; text: "Motif d'annulation"; font: AppTheme.titleMedium; color: AppColors.textPrimary }

    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: annulation.motifs
            AbstractButton {
                id: chip
                required property string modelData
                required property int index
                objectName: "motif_" + index
                readonly property bool selected: annulation.motif === index
                Accessible.name: modelData
                implicitHeight: 34
                implicitWidth: chipLabel.implicitWidth + 24
                onClicked: annulation.motif = index
                background: Rectangle {
                    radius: 17
                    color: chip.selected ? Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.12) : AppColors.surface
                    border.color: chip.selected ? AppColors.error : AppColors.border
                }
                contentItem: Label {
                    id: chipLabel
                    textFormat: Text.PlainText
                    text: chip.modelData
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.bold: chip.selected
                    color: chip.selected ? AppColors.error : AppColors.textPrimary
                }
            }
        }
    }

    Label {
        objectName: "annulationMessage"
        textFormat: Text.PlainText
        width: parent.width
        visible: annulation.message !== ""
        text: annulation.message
        wrapMode: Text.WordWrap
        color: AppColors.error
    }

    ColumnLayout {
        width: parent.width
        visible: annulation.pret && !annulation.deverrouille
        spacing: 10
        Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 6
            AppIcon { name: "lock"; size: 18; color: AppColors.textMuted }
            Label { textFormat: Text.PlainText; text: "Code PIN Manager requis"; color: AppColors.textMuted }
        }
        PinKeypad {
            objectName: "annulationKeypad"
            Layout.fillWidth: true
            pad: annulation.pad
            tone: AppColors.error
            errorText: "PIN incorrect"
            keyPrefix: "annulationKey_"
            onDigit: (value) => annulation.chiffre(value)
            onErase: annulation.effacer()
        }
    }

    AppButton {
        objectName: "confirmerAnnulation"
        width: parent.width
        visible: annulation.deverrouille
        variant: "danger"
        iconName: "cancel"
        text: annulation.enregistrement ? "Annulation..." : "Confirmer l'annulation"
        busy: annulation.enregistrement
        enabled: !annulation.enregistrement
        onClicked: annulation.confirmer()
    }

    Item { width: 1; height: 8 }
}
