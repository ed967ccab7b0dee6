import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Nouvelle caisse": one name; "Créer" adds the register and closes the
// dialog once it is stored, one register per opening however often it is
// pressed. Opened on a register, the same dialog renames it. A blank name is
// refused silently.
Popup {
    id: dialog
    objectName: "nouvelleCaisseDialog"
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    required property PosHomeModel home

    // The register renamed, or "" for a new one.
    property string caisseId: ""

    function ouvrir() {
        ouvrirPour("", "")
    }

    function ouvrirPour(id, nomActuel) {
        caisseId = id
        nom.text = nomActuel
        saisie.ouvrir()
        open()
        nom.input.forceActiveFocus()
    }

    function creer() {
        if (caisseId === "")
            dialog.home.ajouterCaisse(saisie, nom.text)
        else
            dialog.home.renommerCaisse(saisie, caisseId, nom.text)
    }

    SaisieUnique { id: saisie }

    Connections {
        target: dialog.home
        function onCaisseAjoutee() { dialog.close() }
        function onCaisseRenommee() { dialog.close() }
    }

    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalScrim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width - 48, 420) : 420
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 24

    background: Rectangle {
        color: AppColors.card
        radius: 20
        border.color: AppColors.border
    }

    contentItem: ColumnLayout {
        spacing: 14
        Label {
            textFormat: Text.PlainText
            text: dialog.caisseId === "" ? "Nouvelle caisse" : "Renommer la caisse"
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
        }
        AppTextField {
            id: nom
            objectName: "nomCaisseField"
            Layout.fillWidth: true
            label: "Nom (ex: Bar VIP)"
            onAccepted: dialog.creer()
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "annulerCaisse"
                variant: "text"
                text: "Annuler"
                onClicked: dialog.close()
            }
            AppButton {
                objectName: "creerCaisse"
                text: dialog.caisseId === "" ? "Créer" : "Enregistrer"
                busy: dialog.home.busy || saisie.enCours
                onClicked: dialog.creer()
            }
        }
    }
}
