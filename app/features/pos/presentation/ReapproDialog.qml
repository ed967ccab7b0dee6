import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Réapprovisionner": how many units came in. The quantity is added to the
// stock the back end holds when it arrives; a text that is not a whole
// number says so and keeps the dialog open, and so does a restock the back
// end did not take (the screen calls termine() with the outcome).
Popup {
    id: dialog
    objectName: "reapproDialog"
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    property string produitId: ""
    property string nom: ""
    property int stock: 0
    // The model that reads the quantity (the catalogue's).
    property var lecteur: null

    signal ajoute(string produitId, string quantite)

    // A restock is out; its outcome comes through termine(). Until then
    // nothing closes the dialog (Navigator.retourPermis).
    property bool enCours: false
    readonly property bool saving: enCours

    function openFor(id, nomProduit, stockActuel) {
        produitId = id
        nom = nomProduit
        stock = stockActuel
        quantite.text = ""
        quantite.errorText = ""
        open()
        quantite.input.forceActiveFocus()
    }

    function valider() {
        if (enCours)
            return
        const erreur = lecteur ? lecteur.erreurQuantite(quantite.text) : ""
        if (erreur !== "") {
            quantite.errorText = erreur
            return
        }
        enCours = true
        ajoute(produitId, quantite.text)
    }

    function termine(ok) {
        if (!enCours)
            return
        enCours = false
        if (ok)
            close()
    }

    onClosed: enCours = false

    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalScrim {}
    focus: true
    closePolicy: saving ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    width: parent ? Math.min(parent.width - 48, 400) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 24

    background: Rectangle {
        color: AppColors.card
        radius: 20
        border.color: AppColors.border
    }

    contentItem: ColumnLayout {
        spacing: 12
        Keys.onPressed: (event) => {
            if (dialog.saving && (event.key === Qt.Key_Escape || event.key === Qt.Key_Back)) {
                event.accepted = true
                Navigator.retourPermis(dialog)
            }
        }
        ColumnLayout {
            spacing: 2
            Label { textFormat: Text.PlainText; text: "Réapprovisionner"; font: AppTheme.titleLarge; color: AppColors.textPrimary }
            Label {
                Layout.fillWidth: true
                text: dialog.nom
                textFormat: Text.PlainText
                color: AppColors.textMuted
                elide: Text.ElideRight
            }
        }
        Label {
            objectName: "stockActuel"
            textFormat: Text.PlainText
            text: "Stock actuel : " + dialog.stock
            color: AppColors.textPrimary
        }
        AppTextField {
            id: quantite
            objectName: "quantiteField"
            Layout.fillWidth: true
            label: "Quantité à ajouter"
            inputMethodHints: Qt.ImhDigitsOnly
            onTextEdited: errorText = ""
            onAccepted: dialog.valider()
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "reapproAnnuler"
                variant: "text"
                text: "Annuler"
                enabled: !dialog.saving
                onClicked: dialog.close()
            }
            AppButton {
                objectName: "reapproAjouter"
                variant: "text"
                text: "Ajouter"
                enabled: !dialog.enCours
                busy: dialog.enCours
                onClicked: dialog.valider()
            }
        }
    }
}
