import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Nouveau tarif": a formula with its price, hours and included services.
BottomSheet {
    id: sheet
    objectName: "tarifSheet"
    property string espaceId: ""
    property var services: ({ inclutSon: false, inclutLumiere: false, inclutNettoyage: false, inclutSecurite: false, inclutParking: false })
    title: "Nouveau tarif"
    primaryText: "Enregistrer"
    primaryBusy: writer.busy

    function required(t) { return t.trim() === "" ? "Requis" : "" }
    function save() {
        const ok = [libelle.validate(), prix.validate()].every(v => v)
        typeError.visible = type.currentIndex < 0
        if (!ok || type.currentIndex < 0)
            return
        writer.addTarif(espaceId, Object.assign({ libelle: libelle.text, type: type.currentValue, prixBase: prix.text,
                                                  duree: duree.text, prixHeureSup: extra.text }, services))
    }

    onPrimaryClicked: save()

    EspaceWriter {
        id: writer
        onSaved: { EspacesUi.reloadDetail(sheet.espaceId); sheet.close() }
        onFailed: (text) => Shell.showSnack("Erreur : " + text, 4000, true)
    }

    AppTextField { id: libelle; objectName: "tarifLibelle"; width: parent.width; label: "Libellé (ex: Soirée mariage)"; validator: sheet.required }
    ComboBox {
        // The hint shows muted, a chosen value plain; both readable on either theme.
        Material.foreground: currentIndex < 0 ? AppColors.textMuted : AppColors.textPrimary
        id: type
        objectName: "tarifType"
        width: parent.width
        model: EspacesUi.tarifTypeOptions()
        textRole: "label"
        valueRole: "code"
        currentIndex: -1
        displayText: currentIndex < 0 ? "Type de tarif" : currentText
    }
    Label { id: typeError; visible: false; text: "Requis"; color: AppColors.error; font: AppTheme.bodySmall }
    Row {
        width: parent.width
        spacing: 12
        AppTextField { id: prix; objectName: "tarifPrix"; width: (parent.width - 12) * 0.6; label: "Prix de base (FCFA)"; validator: sheet.required
                       input.validator: RegularExpressionValidator { regularExpression: /[0-9.]*/ } }
        AppTextField { id: duree; width: (parent.width - 12) * 0.4; label: "Durée (heures)"; text: "12"
                       input.validator: RegularExpressionValidator { regularExpression: /[0-9.]*/ } }
    }
    AppTextField { id: extra; width: parent.width; label: "Prix heure sup. (FCFA)"; text: "0"
                   input.validator: RegularExpressionValidator { regularExpression: /[0-9.]*/ } }
    Label { text: "Services inclus"; color: AppColors.textMuted; font: AppTheme.bodySmall }
    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: [["inclutSon", "Son"], ["inclutLumiere", "Lumière"], ["inclutNettoyage", "Nettoyage"], ["inclutSecurite", "Sécurité"], ["inclutParking", "Parking"]]
            AppChip {
                required property var modelData
                text: modelData[1]
                checkable: true
                onToggled: { const s = Object.assign({}, sheet.services); s[modelData[0]] = checked; sheet.services = s }
            }
        }
    }
}
