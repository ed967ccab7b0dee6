import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The entry of the point of sale: its registers, each opened in a waiter's
// name (after that waiter's PIN) or shown with its day of sales.
PageScaffold {
    id: page
    objectName: "posHomeScreen"
    title: "Caisse"

    property var pending: ({})

    PosCaissesModel { id: caisses }
    Component.onCompleted: caisses.charger()

    function ouvrir(caisse) {
        pending = caisse
        pinSheet.model.charger()
    }

    // `serveur` is the waiter who has just entered the PIN, or null.
    function vendre(caisse, serveur) {
        Navigator.push("PosScreen", { caisse: caisse, serveur: serveur,
                                      title: caisse.nom + (serveur ? " · " + serveur.nom : "") })
    }

    Connections {
        target: pinSheet.model
        function onCharge(nombre) {
            if (nombre === 0)
                page.vendre(page.pending, null)
            else
                pinSheet.open()
        }
        function onIllisible(message) { Shell.showSnackTone(message, "error", 4000) }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: caisses.loading
        running: visible
        Material.accent: AppColors.gold
    }

    ErrorView {
        anchors.fill: parent
        visible: !caisses.loading && caisses.erreur !== ""
        message: caisses.erreur
        onRetry: caisses.charger()
    }

    ListView {
        id: list
        objectName: "posCaisses"
        anchors.fill: parent
        visible: !caisses.loading && caisses.erreur === ""
        model: caisses.caisses
        spacing: 12
        topMargin: 16
        clip: true
        delegate: AppCard {
            id: card
            required property var modelData
            required property int index
            objectName: "caisse_" + index
            width: Math.min(list.width - 2 * Responsive.hPad(list.width), 760)
            x: (list.width - width) / 2
            GridLayout {
                width: parent.width
                columns: width < 480 ? 1 : 2
                columnSpacing: 10
                rowSpacing: 10
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    AppIcon { name: "point_of_sale"; size: 24; color: AppColors.gold }
                    Label {
                        Layout.fillWidth: true
                        text: card.modelData.nom
                        font: AppTheme.titleMedium
                        color: AppColors.textPrimary
                        elide: Text.ElideRight
                    }
                }
                RowLayout {
                spacing: 10
                AppButton {
                    objectName: "historique_" + card.index
                    variant: "outlined"
                    iconName: "receipt"
                    text: "Historique"
                    onClicked: Navigator.push("PosHistoriqueScreen", { caisseId: card.modelData.id, caisseNom: card.modelData.nom })
                }
                AppButton {
                    objectName: "ouvrir_" + card.index
                    iconName: "point_of_sale"
                    text: "Ouvrir"
                    onClicked: page.ouvrir(card.modelData)
                }
                }
            }
        }
    }

    ServeurPinSheet {
        id: pinSheet
        onVerified: (serveurId, nom) => page.vendre(page.pending, { id: serveurId, nom: nom })
    }
}
