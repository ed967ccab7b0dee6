pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// One scanned table: its orders on the desk's cards, what is left to pay as
// the back end counts it, and "Encaisser tout", which settles and frees the
// table once confirmed. Leaving the view lets the scanner read again.
PageScaffold {
    id: page
    objectName: "tableCommandesScreen"
    title: table.titre

    property string jeton: ""
    property var donnees: ({})
    // The scanner that opened the view (null once it is gone).
    property MenuScanFlow scanFlow: null

    Component.onDestruction: if (scanFlow) scanFlow.tableQuittee()

    TableCommandesModel {
        id: table
        jeton: page.jeton
        donnees: page.donnees
        onEchec: (message) => Shell.showSnack(message, 6000, true)
        onVerifie: (message) => Shell.showSnack(message, 6000, false)
    }

    Label {
        objectName: "tableErreur"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        visible: table.erreur !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Erreur : " + table.erreur
        color: AppColors.error
    }

    Label {
        objectName: "tableVide"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: table.erreur === "" && table.cartes.count === 0
        text: "Aucune commande sur cette table."
        color: AppColors.textMuted
    }

    ListView {
        id: list
        objectName: "tableCommandesListe"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: barre.visible ? barre.top : parent.bottom }
        visible: table.erreur === "" && count > 0
        model: table.cartes
        spacing: 12
        topMargin: 12
        bottomMargin: 24
        clip: true
        onDragEnded: if (atYBeginning && verticalOvershoot < -60) table.actualiser()
        delegate: Item {
            id: ligne
            required property int index
            required property string commandeId
            required property var carte
            required property bool occupe
            required property bool locationOccupee
            required property bool verification
            required property bool partie
            required property string issue
            width: list.width
            implicitHeight: card.implicitHeight
            CommandeCard {
                id: card
                objectName: "tableCommande_" + ligne.index
                width: Math.min(parent.width - 2 * Responsive.hPad(list.width), 760)
                anchors.horizontalCenter: parent.horizontalCenter
                opacity: ligne.partie ? 0.6 : 1
                commande: ligne.carte
                occupe: ligne.occupe
                locationOccupee: ligne.locationOccupee
                verification: ligne.verification
                partie: ligne.partie
                issue: ligne.issue
                onStatut: (statut) => table.changerStatut(ligne.commandeId, statut)
                onPayer: table.payer(ligne.commandeId)
                onEtapeLocation: (etape) => table.avancerLocation(ligne.commandeId, etape)
                onActualiser: table.actualiser()
            }
        }
    }

    Rectangle {
        id: barre
        objectName: "tableReste"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: table.resteVisible
        implicitHeight: 76
        color: AppColors.surface
        Rectangle { width: parent.width; height: 1; color: AppColors.border }
        ColumnLayout {
            anchors { left: parent.left; leftMargin: Responsive.hPad(page.width); right: encaisser.left
                      rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 2
            Label { textFormat: Text.PlainText; text: "Reste à régler"; font: AppTheme.bodySmall; color: AppColors.textMuted }
            Label {
                objectName: "tableResteMontant"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: table.reste
                font: AppTheme.titleLarge
                color: AppColors.textPrimary
                elide: Text.ElideRight
            }
        }
        AppButton {
            id: encaisser
            objectName: "encaisserTout"
            anchors { right: parent.right; rightMargin: Responsive.hPad(page.width); verticalCenter: parent.verticalCenter }
            text: "Encaisser tout"
            tone: AppColors.success
            busy: table.busy
            enabled: !table.busy && table.peutCloturer
            onClicked: cloture.openWith("Clôturer la table ?",
                                        "Toutes les commandes en cours seront marquées payées et la table sera libérée.")
        }
    }

    ConfirmDialog {
        id: cloture
        objectName: "clotureDialog"
        confirmText: "Encaisser tout"
        onAnswered: (yes) => { if (yes) table.cloturer() }
    }
}
