import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Nouvel équipement": what the space owns, by category and quantity.
BottomSheet {
    id: sheet
    objectName: "equipementSheet"
    property string espaceId: ""
    title: "Nouvel équipement"
    primaryText: "Enregistrer"
    primaryBusy: writer.busy

    function required(t) { return t.trim() === "" ? "Requis" : "" }
    // Each opening starts a new item, and makes one at most.
    function reset() {
        writer.ouvrir()
        nom.text = ""
        quantite.text = "1"
        marque.text = ""
        for (const field of [nom, quantite, marque])
            field.errorText = ""
        categorie.currentIndex = -1
        catError.visible = false
    }
    function save() {
        // Both fields are checked, so that each shows its own error.
        let ok = true
        for (const valid of [nom.validate(), quantite.validate()])
            ok = ok && valid
        catError.visible = categorie.currentIndex < 0
        if (!ok || categorie.currentIndex < 0)
            return
        writer.addEquipement(espaceId, { nom: nom.text, categorie: categorie.currentValue, quantite: quantite.text, marque: marque.text })
    }

    onPrimaryClicked: save()
    onAboutToShow: reset()

    EspaceWriter {
        id: writer
        onSaved: { EspacesUi.reloadDetail(sheet.espaceId); sheet.close() }
        // A save that ends after the sheet was dismissed shows nothing.
        onFailed: (text) => { if (sheet.opened) Shell.showSnack("Erreur : " + text, 4000, true) }
    }

    AppTextField { id: nom; objectName: "equipementNom"; width: parent.width; label: "Nom (ex: Chaises Napoléon)"; validator: sheet.required
                   limite: TextBounds.of("POST /vovad/espaces/{id}/equipements", "nom") }
    // Captioned like the text fields: the caption stays once a value is chosen.
    Label { textFormat: Text.PlainText; text: "Catégorie"; font: AppTheme.titleMedium; color: AppColors.textMuted; bottomPadding: -6 }
    AppComboBox {
        id: categorie
        objectName: "equipementCategorie"
        width: parent.width
        model: EspacesUi.categorieOptions()
        textRole: "label"
        valueRole: "code"
        currentIndex: -1
        placeholder: "—"
    }
    Label { textFormat: Text.PlainText; id: catError; visible: false; text: "Requis"; color: AppColors.error; font: AppTheme.bodySmall }
    Row {
        width: parent.width
        spacing: 12
        AppTextField { id: quantite; objectName: "equipementQuantite"; width: (parent.width - 12) / 2; label: "Quantité"; text: "1"
                       validator: t => sheet.required(t) || EspacesUi.figureProblem("quantite", t)
                       input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeysWithPoint } }
        AppTextField { id: marque; objectName: "equipementMarque"; width: (parent.width - 12) / 2; label: "Marque (optionnel)"
                       limite: TextBounds.of("POST /vovad/espaces/{id}/equipements", "marque") }
    }
}
