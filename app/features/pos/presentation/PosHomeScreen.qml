pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "POS / Caisse", the entry of the point of sale: today's takings, the way
// to the table plan and the day dashboard, the registers and the waiters.
// A register opens for selling in a waiter's name, after that waiter's PIN,
// or anonymously when the organisation has no waiters.
PageScaffold {
    id: page
    objectName: "posHomeScreen"
    title: "POS / Caisse"

    property var pending: ({})
    // Told before the selling screen is pushed: the register and the waiter (or null).
    signal ouverture(var caisse, var serveur)

    ProviderWatcher { id: caisses; provider: "caissesProvider" }
    ProviderWatcher { id: serveurs; provider: "serveursProvider" }
    ProviderWatcher { id: resume; provider: "resumeJourProvider" }

    PosHomeModel {
        id: homeModel
        onEchec: (message) => Shell.showSnackTone(message, "error", 5000)
        // A deletion is asked first, saying what goes with it.
        onAConfirmer: (genre, id, titre, message) => {
            confirmSuppression.genre = genre
            confirmSuppression.cible = id
            confirmSuppression.openWith(titre, message)
        }
        // What keeps it (open orders, sales not yet sent) is said instead.
        onRefusee: (titre, message) => refusSuppression.openWith(titre, message)
    }

    ConfirmDialog {
        id: refusSuppression
        objectName: "refusSuppression"
        confirmObjectName: "refusCompris"
        confirmText: "Compris"
        cancelText: ""
    }

    ConfirmDialog {
        id: confirmSuppression
        objectName: "confirmSuppression"
        property string genre: ""
        property string cible: ""
        destructive: true
        confirmText: "Supprimer"
        onAnswered: (yes) => {
            if (!yes)
                return
            if (genre === "caisse")
                homeModel.supprimerCaisse(cible)
            else if (genre === "serveur")
                homeModel.supprimerServeur(cible)
        }
    }

    function ouvrir(caisse) {
        pending = caisse
        pinSheet.model.charger()
    }

    // `serveur` is the waiter who has just entered the PIN, or null.
    function vendre(caisse, serveur) {
        ouverture(caisse, serveur)
        Navigator.push("PosScreen", { caisse: caisse, serveur: serveur, title: caisse.nom })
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

    AppIconButton {
        objectName: "posDashboardAction"
        parent: page
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 8
        z: 2
        iconName: "bar_chart"
        toolTip: page.StackView.status === StackView.Active || page.StackView.view === null ? "Tableau de bord POS" : ""
        onClicked: Navigator.push("PosDashboardPosScreen", { title: "Tableau de bord POS" })
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 16
            width: Math.min(flick.width - 2 * x, 760)
            spacing: 16

            PosResumeJourCard {
                Layout.fillWidth: true
                loading: resume.loading
                figures: resume.hasValue && !resume.hasError ? resume.value : null
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                PosQuickTile {
                    objectName: "restaurantTile"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconName: "restaurant"
                    title: "Restaurant"
                    subtitle: "Gestion des tables"
                    tint: AppColors.info
                    onClicked: Navigator.push("PosRestaurantScreen", { title: "Restaurant" })
                }
                PosQuickTile {
                    objectName: "dashboardTile"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconName: "bar_chart"
                    title: "Tableau de bord"
                    subtitle: "Stats temps réel"
                    tint: AppColors.gold
                    onClicked: Navigator.push("PosDashboardPosScreen", { title: "Tableau de bord POS" })
                }
            }

            PosSectionHeader {
                Layout.fillWidth: true
                title: "Mes caisses"
                actionName: "nouvelleCaisse"
                actionText: "Nouvelle"
                onAction: caisseDialog.ouvrir()
            }

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 28
                implicitHeight: 28
                visible: caisses.loading && !caisses.hasValue
                running: visible
                Material.accent: AppColors.gold
            }

            Label {
                objectName: "caissesErreur"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: caisses.hasError
                text: "Erreur : " + caisses.error
                color: AppColors.error
                wrapMode: Text.WordWrap
            }

            // The tiles are made anew when the list changes: a Column holds them,
            // not the layout, which when resized before the next frame (a switch
            // of destination, the window) would still lay out the tiles removed.
            Column {
                id: caisseList
                Layout.fillWidth: true
                visible: caisseListRepeater.count > 0
                spacing: column.spacing
                Repeater {
                    id: caisseListRepeater
                    model: caisses.hasValue && !caisses.hasError ? caisses.value : []
                    delegate: PosCaisseTile {
                        required property var modelData
                        required property int index
                        width: caisseList.width
                        objectName: "caisse_" + index
                        position: index
                        nom: modelData.nom
                        supprimable: caisses.value.length >= 2
                        occupe: homeModel.busy
                        onOuvrir: page.ouvrir(modelData)
                        onHistorique: Navigator.push("PosHistoriqueScreen", { caisseId: modelData.id, caisseNom: modelData.nom })
                        onRenommer: caisseDialog.ouvrirPour(modelData.id, modelData.nom)
                        onSupprimer: homeModel.demanderSuppressionCaisse(modelData.id, modelData.nom)
                    }
                }
            }

            PosSectionHeader {
                Layout.fillWidth: true
                Layout.topMargin: 8
                title: "Serveurs"
                actionName: "ajouterServeur"
                actionText: "Ajouter"
                onAction: serveurSheet.ouvrir()
            }

            Rectangle {
                objectName: "aucunServeur"
                Layout.fillWidth: true
                visible: serveurs.hasValue && !serveurs.hasError && serveurs.value.length === 0
                implicitHeight: aucun.implicitHeight + 24
                radius: 12
                color: Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.1)
                border.color: Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.3)
                RowLayout {
                    id: aucun
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    AppIcon { name: "info"; size: 20; color: AppColors.info }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: "Aucun serveur — les ventes sont anonymes"
                        color: AppColors.textPrimary
                        wrapMode: Text.WordWrap
                    }
                }
            }

            // The tiles are made anew when the list changes: a Column holds them,
            // not the layout, which when resized before the next frame (a switch
            // of destination, the window) would still lay out the tiles removed.
            Column {
                id: serveurList
                Layout.fillWidth: true
                visible: serveurListRepeater.count > 0
                spacing: column.spacing
                Repeater {
                    id: serveurListRepeater
                    model: serveurs.hasValue && !serveurs.hasError ? serveurs.value : []
                    delegate: PosServeurTile {
                        required property var modelData
                        required property int index
                        width: serveurList.width
                        objectName: "serveur_" + index
                        position: index
                        nom: modelData.nom
                        occupe: homeModel.busy
                        onSupprimer: homeModel.demanderSuppressionServeur(modelData.id)
                    }
                }
            }
        }
    }

    PosNouvelleCaisseDialog { id: caisseDialog; home: homeModel }
    PosNouveauServeurSheet { id: serveurSheet; home: homeModel }

    ServeurPinSheet {
        id: pinSheet
        onVerified: (serveurId, nom) => page.vendre(page.pending, { id: serveurId, nom: nom })
    }
}
