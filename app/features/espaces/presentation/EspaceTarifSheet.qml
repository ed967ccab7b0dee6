pragma ComponentBehavior: Bound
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
    // Each opening starts a new tariff, and makes one at most.
    function reset() {
        writer.ouvrir()
        for (const field of [libelle, prix])
            field.text = ""
        duree.text = "12"
        extra.text = "0"
        for (const field of [libelle, prix, duree, extra])
            field.errorText = ""
        type.currentIndex = -1
        typeError.visible = false
        services = { inclutSon: false, inclutLumiere: false, inclutNettoyage: false, inclutSecurite: false, inclutParking: false }
    }
    function save() {
        // Both fields are checked, so that each shows its own error.
        let ok = true
        for (const valid of [libelle.validate(), prix.validate(), duree.validate(), extra.validate()])
            ok = ok && valid
        typeError.visible = type.currentIndex < 0
        if (!ok || type.currentIndex < 0)
            return
        writer.addTarif(espaceId, Object.assign({ libelle: libelle.text, type: type.currentValue, prixBase: prix.text,
                                                  duree: duree.text, prixHeureSup: extra.text }, services))
    }

    onPrimaryClicked: save()
    onAboutToShow: reset()

    EspaceWriter {
        id: writer
        onSaved: { EspacesUi.reloadDetail(sheet.espaceId); sheet.close() }
        // A save that ends after the sheet was dismissed shows nothing.
        onFailed: (text) => { if (sheet.opened) Shell.showSnack("Erreur : " + text, 4000, true) }
    }

    AppTextField { id: libelle; objectName: "tarifLibelle"; width: parent.width; label: "Libellé (ex: Soirée mariage)"; validator: sheet.required
                   limite: TextBounds.of("POST /vovad/espaces/{id}/tarifs", "libelle") }
    // Captioned like the text fields: the caption stays once a value is chosen.
    Label { textFormat: Text.PlainText; text: "Type de tarif"; font: AppTheme.titleMedium; color: AppColors.textMuted; bottomPadding: -6 }
    AppComboBox {
        id: type
        objectName: "tarifType"
        width: parent.width
        model: EspacesUi.tarifTypeOptions()
        textRole: "label"
        valueRole: "code"
        currentIndex: -1
        placeholder: "—"
    }
    Label { textFormat: Text.PlainText; id: typeError; visible: false; text: "Requis"; color: AppColors.error; font: AppTheme.bodySmall }
    Row {
        width: parent.width
        spacing: 12
        AppTextField { id: prix; objectName: "tarifPrix"; width: (parent.width - 12) * 0.6; label: "Prix de base (FCFA)"
                       validator: t => sheet.required(t) || EspacesUi.figureProblem("prixBase", t)
                       input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeysWithPoint } }
        AppTextField { id: duree; objectName: "tarifDuree"; width: (parent.width - 12) * 0.4; label: "Durée (heures)"; text: "12"
                       validator: t => EspacesUi.figureProblem("duree", t)
                       input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeysWithPoint } }
    }
    AppTextField { id: extra; objectName: "tarifExtra"; width: parent.width; label: "Prix heure sup. (FCFA)"; text: "0"
                   validator: t => EspacesUi.figureProblem("prixHeureSup", t)
                   input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeysWithPoint } }
    Label { textFormat: Text.PlainText; text: "Services inclus"; color: AppColors.textMuted; font: AppTheme.bodySmall }
    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: [["inclutSon", "Son"], ["inclutLumiere", "Lumière"], ["inclutNettoyage", "Nettoyage"], ["inclutSecurite", "Sécurité"], ["inclutParking", "Parking"]]
            // On: a check mark, the success colour and a light success fill;
            // off: the card colour with muted text.
            AbstractButton {
                id: toggle
                required property var modelData
                readonly property bool on: sheet.services[modelData[0]] === true
                objectName: "tarifService_" + modelData[0]
                Accessible.name: modelData[1]
                implicitHeight: 34
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                leftPadding: 12
                rightPadding: 12
                onClicked: { const s = Object.assign({}, sheet.services); s[toggle.modelData[0]] = !on; sheet.services = s }
                background: Rectangle {
                    radius: height / 2
                    color: toggle.on ? Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.15) : AppColors.card
                    border.color: toggle.on ? AppColors.success : AppColors.border
                }
                contentItem: Row {
                    spacing: 4
                    AppIcon { anchors.verticalCenter: parent.verticalCenter; visible: toggle.on; name: "check"; size: 14; color: AppColors.success }
                    Label {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: toggle.modelData[1]
                        font.pixelSize: AppTheme.bodyMedium.pixelSize
                        font.weight: toggle.on ? Font.DemiBold : Font.Normal
                        color: toggle.on ? AppColors.success : AppColors.textMuted
                    }
                }
            }
        }
    }
}
