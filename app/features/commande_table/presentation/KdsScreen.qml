pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Cuisine": the space's orders still to prepare, read every 12 s, with a
// beep when a new one comes in. Everything it shows comes from KdsModel.
PageScaffold {
    id: page
    objectName: "kdsScreen"
    title: "Cuisine"

    property string espaceId: ""
    property string espaceNom: ""

    KdsModel {
        id: kds
        espaceId: page.espaceId
        espaceNom: page.espaceNom
        onEchec: (texte) => Shell.showSnack(texte, 4000, true)
    }
    Component.onCompleted: kds.demarrer()

    Label {
        textFormat: Text.PlainText
        objectName: "kdsCount"
        parent: page
        anchors { right: parent.right; rightMargin: 16; top: parent.top }
        height: 56
        verticalAlignment: Text.AlignVCenter
        text: kds.commandes.length + " à préparer"
        font: AppTheme.titleMedium
        color: AppColors.gold
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            Layout.fillWidth: true
            implicitHeight: chips.implicitHeight + 20
            contentWidth: chips.implicitWidth + 32
            flickableDirection: Flickable.HorizontalFlick
            clip: true
            Row {
                id: chips
                x: 16
                y: 10
                spacing: 8
                Repeater {
                    model: [["ALL", "Toutes"], ["SUR_PLACE", "Sur place"], ["A_EMPORTER", "À emporter"],
                            ["LIVRAISON", "Livraison"]]
                    delegate: AppChip {
                        required property var modelData
                        objectName: "kdsFiltre_" + modelData[0]
                        text: modelData[1] + " (" + (kds.comptes[modelData[0]] || 0) + ")"
                        checked: kds.filtre === modelData[0]
                        onClicked: { kds.filtre = modelData[0]; checked = true }
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: kds.loading
                running: visible
                Material.accent: AppColors.gold
            }

            Label {
                objectName: "kdsErreur"
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 520)
                visible: !kds.loading && kds.erreur !== ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: "Erreur : " + kds.erreur
                color: AppColors.error
            }

            GridView {
                id: grid
                objectName: "kdsGrille"
                readonly property int colonnes: kds.colonnes(width)
                anchors.fill: parent
                anchors.margins: 12
                visible: !kds.loading && kds.erreur === "" && count > 0
                model: kds.commandes
                cellWidth: width / colonnes
                cellHeight: cellWidth / 0.82
                clip: true
                onDragEnded: if (atYBeginning && verticalOvershoot < -60) kds.actualiser()
                delegate: Item {
                    id: cell
                    required property var modelData
                    required property int index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    KdsCard {
                        objectName: "kdsCarte_" + cell.index
                        anchors.fill: parent
                        anchors.margins: 6
                        commande: cell.modelData
                        onStatut: (id, statut) => kds.changerStatut(id, statut)
                        onImprimer: kds.imprimer(cell.modelData.id)
                    }
                }
            }

            ColumnLayout {
                objectName: "kdsVide"
                anchors.centerIn: parent
                visible: !kds.loading && kds.erreur === "" && grid.count === 0
                spacing: 12
                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "restaurant"; size: 48; color: AppColors.textMuted }
                Label {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: "Aucune commande à préparer"
                    font: AppTheme.titleMedium
                    color: AppColors.textMuted
                }
            }
        }
    }
}
