pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Commandes reçues": the space's orders as cards, moved along and cashed
// from here, with the day's summary. Everything comes from MenuCommandesModel.
PageScaffold {
    id: page
    objectName: "menuCommandesScreen"
    title: "Commandes reçues"

    property string espaceId: ""
    property string espaceNom: ""

    MenuCommandesModel {
        id: desk
        espaceId: page.espaceId
        onEchec: (texte) => Shell.showSnack(texte, 6000, true)
        onVerifie: (texte) => Shell.showSnack(texte, 6000, false)
    }

    AppIconButton {
        objectName: "recapButton"
        parent: page
        anchors { right: parent.right; rightMargin: 8; top: parent.top; topMargin: 6 }
        iconName: "bar_chart"
        toolTip: "Récap du jour"
        onClicked: recap.open()
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: desk.loading
        running: visible
        Material.accent: AppColors.gold
    }

    ColumnLayout {
        objectName: "commandesErreur"
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        visible: !desk.loading && desk.erreur !== ""
        spacing: 8
        Label { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: "Erreur de chargement."; color: AppColors.error }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: desk.erreur
            color: AppColors.error
        }
        AppButton {
            objectName: "reessayer"
            Layout.alignment: Qt.AlignHCenter
            variant: "text"
            text: "Réessayer"
            onClicked: desk.actualiser()
        }
    }

    Label {
        textFormat: Text.PlainText
        objectName: "commandesVide"
        anchors.centerIn: parent
        visible: !desk.loading && desk.erreur === "" && desk.cartes.count === 0
        text: "Aucune commande pour le moment."
        color: AppColors.textMuted
    }

    ListView {
        id: list
        objectName: "commandesListe"
        anchors.fill: parent
        visible: !desk.loading && desk.erreur === "" && count > 0
        model: desk.cartes
        spacing: 12
        topMargin: 12
        bottomMargin: 24
        clip: true
        onDragEnded: if (atYBeginning && verticalOvershoot < -60) desk.actualiser()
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
                objectName: "commandeCard_" + ligne.index
                width: Math.min(parent.width - 2 * Responsive.hPad(list.width), 760)
                anchors.horizontalCenter: parent.horizontalCenter
                opacity: ligne.partie ? 0.6 : 1
                commande: ligne.carte
                occupe: ligne.occupe
                locationOccupee: ligne.locationOccupee
                verification: ligne.verification
                partie: ligne.partie
                issue: ligne.issue
                onStatut: (statut) => desk.changerStatut(ligne.commandeId, statut)
                onPayer: desk.payer(ligne.commandeId)
                onEtapeLocation: (etape) => desk.avancerLocation(ligne.commandeId, etape)
                onActualiser: desk.actualiser()
            }
        }
    }

    BottomSheet {
        id: recap
        objectName: "recapSheet"
        maxHeightRatio: 1
        ProviderWatcher { id: stats; provider: recap.visible ? "menuStatsJourProvider" : ""; arg: page.espaceId }
        readonly property var vue: stats.hasValue ? desk.recap(stats.value) : ({})

        Label {
            textFormat: Text.PlainText
            width: parent.width
            text: "Récap du jour"
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
        }
        BusyIndicator { visible: stats.loading && !stats.hasValue && !stats.hasError; running: visible; Material.accent: AppColors.gold }
        Label {
            width: parent.width
            visible: stats.hasError
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: "Erreur : " + stats.error
            color: AppColors.error
        }
        RowLayout {
            width: parent.width
            visible: stats.hasValue && !stats.hasError
            spacing: 8
            Repeater {
                model: [["Commandes", "nbCommandes"], ["Encaissé", "totalEncaisse"], ["À régler", "resteARegler"]]
                delegate: Rectangle {
                    id: box
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 72
                    radius: 12
                    color: AppColors.surface
                    Column {
                        anchors.centerIn: parent
                        Label { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: recap.vue[box.modelData[1]] || ""; font: AppTheme.titleLarge; color: AppColors.textPrimary }
                        Label { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: box.modelData[0]; font: AppTheme.bodySmall; color: AppColors.textMuted }
                    }
                }
            }
        }
        Label {
            textFormat: Text.PlainText
            visible: stats.hasValue && !stats.hasError
            text: "Par table"
            font: AppTheme.titleMedium
            color: AppColors.textPrimary
        }
        Label {
            textFormat: Text.PlainText
            visible: stats.hasValue && !stats.hasError && (recap.vue.tables || []).length === 0
            text: "Aucune commande aujourd'hui."
            color: AppColors.textMuted
        }
        Repeater {
            model: stats.hasValue && !stats.hasError ? recap.vue.tables : []
            delegate: RowLayout {
                id: table
                required property var modelData
                width: parent ? parent.width : 0
                Label { Layout.preferredWidth: 80; text: "Table " + table.modelData.numero; textFormat: Text.PlainText; color: AppColors.textPrimary }
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: table.modelData.detail; color: AppColors.textMuted }
                Label { textFormat: Text.PlainText; text: table.modelData.total; color: AppColors.success }
            }
        }
    }
}
