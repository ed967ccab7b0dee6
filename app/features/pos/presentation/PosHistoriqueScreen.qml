import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Historique — <register>": today's sales of one register, newest first,
// with the day's total, a category filter and the cancellation of a sale.
PageScaffold {
    id: page
    objectName: "posHistoriqueScreen"
    property string caisseId: ""
    property string caisseNom: ""
    title: "Historique — " + caisseNom

    PosHistoriqueModel { id: historique; caisseId: page.caisseId }
    Component.onCompleted: historique.recharger()

    AppIconButton {
        objectName: "refreshHistorique"
        parent: page
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 8
        z: 2
        iconName: "refresh"
        toolTip: "Actualiser"
        onClicked: historique.recharger()
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: historique.loading
        running: visible
        Material.accent: AppColors.gold
    }

    Label {
        objectName: "historiqueErreur"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        visible: !historique.loading && historique.erreur !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: historique.erreur
        color: AppColors.error
    }

    ColumnLayout {
        objectName: "historiqueVide"
        anchors.centerIn: parent
        visible: !historique.loading && historique.erreur === "" && historique.aucuneVente
        spacing: 8
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "receipt"; size: 44; color: AppColors.textMuted }
        Label { textFormat: Text.PlainText; text: "Aucune vente enregistrée"; color: AppColors.textMuted }
    }

    ListView {
        id: list
        objectName: "historiqueVentes"
        anchors.fill: parent
        // Laid out, and its header made, while the day's sales are read:
        // made with the first cards in the event that brought the sales,
        // they held the window. Shown once the sales are there.
        readonly property bool lu: !historique.loading && historique.erreur === "" && !historique.aucuneVente
        visible: lu || historique.loading
        opacity: lu ? 1 : 0
        enabled: lu
        // The day's sales of the filter; only the cards in view are written.
        model: historique
        spacing: 10
        bottomMargin: 24
        clip: true
        readonly property real contentW: Math.min(width - 2 * Responsive.hPad(width), 760)

        HeldAtStart { flickable: list }
        header: ColumnLayout {
            width: list.contentW
            x: (list.width - width) / 2
            spacing: 12
            Item { implicitHeight: 4 }
            Rectangle {
                objectName: "totalDuJour"
                Layout.fillWidth: true
                implicitHeight: dayRow.implicitHeight + 28
                radius: 14
                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.1)
                border.color: AppColors.gold
                RowLayout {
                    id: dayRow
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 14 }
                    spacing: 12
                    AppIcon { name: "calendar"; size: 26; color: AppColors.gold }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { textFormat: Text.PlainText; text: "Total du jour"; color: AppColors.textMuted }
                        Label { textFormat: Text.PlainText; objectName: "totalJour"; text: Formats.money(historique.total); font.pixelSize: 24; font.bold: true; color: AppColors.gold }
                        Label {
                            objectName: "ventesAnnulees"
                            textFormat: Text.PlainText
                            visible: historique.nbAnnulees > 0
                            text: historique.nbAnnulees + " vente(s) annulée(s)"
                            color: AppColors.error
                        }
                    }
                    ColumnLayout {
                        spacing: 0
                        Label { textFormat: Text.PlainText; objectName: "nbTransactions"; Layout.alignment: Qt.AlignHCenter; text: historique.nbValides; font.pixelSize: 24; font.bold: true; color: AppColors.textPrimary }
                        Label { textFormat: Text.PlainText; text: "transaction(s)"; color: AppColors.textMuted }
                    }
                }
            }
            Flickable {
                Layout.fillWidth: true
                implicitHeight: chips.implicitHeight
                contentWidth: chips.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                clip: true
                Row {
                    id: chips
                    spacing: 8
                    Repeater {
                        model: historique.filtres
                        AbstractButton {
                            id: chip
                            required property string modelData
                            required property int index
                            objectName: "filtre_" + index
                            readonly property bool selected: historique.filtre === index - 1
                            Accessible.name: modelData
                            implicitHeight: 34
                            implicitWidth: chipLabel.implicitWidth + 24
                            onClicked: historique.filtre = index - 1
                            background: Rectangle {
                                radius: 17
                                color: chip.selected ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.12) : AppColors.card
                                border.color: chip.selected ? AppColors.gold : AppColors.border
                            }
                            contentItem: Label {
                                id: chipLabel
                                textFormat: Text.PlainText
                                text: chip.modelData
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.bold: chip.selected
                                color: chip.selected ? AppColors.gold : AppColors.textPrimary
                            }
                        }
                    }
                }
            }
            Label {
                objectName: "aucunPourFiltre"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: list.count === 0
                horizontalAlignment: Text.AlignHCenter
                text: "Aucune vente pour ce filtre"
                color: AppColors.textMuted
            }
            Item { implicitHeight: 2 }
        }

        delegate: Item {
            id: slot
            required property var vente
            width: list.width
            implicitHeight: card.implicitHeight
            VenteCard {
                id: card
                objectName: "vente_" + slot.vente.id
                width: list.contentW
                anchors.horizontalCenter: parent.horizontalCenter
                vente: slot.vente
                onAnnuler: page.annuler(slot.vente)
            }
        }
    }

    // The cancellation sheet is built the first time a sale is cancelled:
    // most openings of the history cancel nothing, and the sheet (reasons,
    // PIN pad) costs as much to build as the rest of the screen.
    property AnnulationSheet annulation: null
    function annuler(vente) {
        if (!page.annulation)
            page.annulation = annulationSheet.createObject(page)
        page.annulation.openFor(page.caisseId, vente)
    }
    Component {
        id: annulationSheet
        AnnulationSheet { onDone: historique.apresAnnulation() }
    }
}
