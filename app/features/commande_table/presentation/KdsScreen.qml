pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Cuisine": the space's orders still to prepare, read every 12 s, with a
// beep when a new one comes in. Everything it shows comes from KdsModel; the
// grid builds only the cards in view, and a read changes only the cards of
// the orders that changed.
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
        onEchec: (texte) => Shell.showSnack(texte, 6000, true)
        onVerifie: (texte) => Shell.showSnack(texte, 6000, false)
    }
    Component.onCompleted: kds.demarrer()

    Label {
        textFormat: Text.PlainText
        objectName: "kdsCount"
        parent: page
        anchors { right: parent.right; rightMargin: 16; top: parent.top }
        height: 56
        verticalAlignment: Text.AlignVCenter
        text: kds.aPreparer + " à préparer"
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
                        // The filter alone says which chip is on: a tap
                        // must not toggle it (that would end the binding).
                        checkable: false
                        checked: kds.filtre === modelData[0]
                        onClicked: kds.filtre = modelData[0]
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

            // A failed read with no card to show: the failure alone.
            Label {
                objectName: "kdsErreur"
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 520)
                visible: !kds.loading && kds.erreur !== "" && grid.count === 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: "Erreur : " + kds.erreur
                color: AppColors.error
            }

            // A failed read over cards: they stay (the last state the back
            // end gave), the failure said above them.
            ErrorBanner {
                id: bandeau
                objectName: "kdsBandeau"
                // In line with the cards (the grid's margin and a cell's).
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 18; topMargin: 12 }
                visible: !kds.loading && kds.erreur !== "" && grid.count > 0
                text: "Erreur : " + kds.erreur
            }

            GridView {
                id: grid
                objectName: "kdsGrille"
                readonly property int colonnes: kds.colonnes(width)
                anchors { fill: parent; margins: 12; topMargin: bandeau.visible ? bandeau.height + 24 : 12 }
                visible: !kds.loading && count > 0
                model: kds.commandes
                cellWidth: width / colonnes
                cellHeight: cellWidth / 0.82
                // Only the cards in view are made: a card is a few
                // milliseconds, and a busy night has hundreds of orders.
                cacheBuffer: 0
                clip: true
                // The grid has no current card to move with the arrows: left
                // to itself it takes Alt+Left (moving that card) from a
                // card's button, and the screen would not go back.
                keyNavigationEnabled: false
                onDragEnded: if (atYBeginning && verticalOvershoot < -60) kds.actualiser()
                delegate: KdsCard {
                    required property int index
                    objectName: "kdsCarte_" + index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    onStatut: (id, statut) => kds.changerStatut(id, statut)
                    onImprimer: (id) => kds.imprimer(id)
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
