import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Splits the amount to pay over several modes, one whole amount per mode.
// Hands the parts back by `valide` once they add up to the total as shown;
// closing it otherwise hands back nothing.
BottomSheet {
    id: sheet
    objectName: "paiementMixteSheet"
    title: "Paiement mixte"
    maxHeightRatio: 1

    signal valide(var parts)

    function openFor(total) {
        mixte.total = total
        mixte.vider()
        for (let i = 0; i < fields.count; ++i)
            fields.itemAt(i).field.text = ""
        open()
    }

    primaryText: "Valider le paiement mixte"
    primaryEnabled: mixte.valide
    onPrimaryClicked: {
        if (!mixte.valide)
            return
        const parts = mixte.parts()
        close()
        valide(parts)
    }

    PaiementMixteModel { id: mixte }

    Label {
        objectName: "mixteTotal"
        textFormat: Text.PlainText
        text: "Total à régler : " + Formats.money(mixte.total)
        font: AppTheme.titleMedium
        color: AppColors.textPrimary
    }

    Repeater {
        id: fields
        model: mixte.modes
        RowLayout {
            required property string modelData
            required property int index
            property alias field: amount
            width: parent.width
            spacing: 8
            Label { textFormat: Text.PlainText; Layout.preferredWidth: 130; text: modelData; color: AppColors.textPrimary; elide: Text.ElideRight }
            AppTextField {
                id: amount
                objectName: "mixteMontant_" + index
                Layout.fillWidth: true
                placeholderText: "0"
                inputMethodHints: Qt.ImhDigitsOnly
                input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeys }
                errorText: mixte.erreurs[index] || ""
                checkWhileTyping: false
                onTextChanged: mixte.saisir(index, text)
            }
            Label { textFormat: Text.PlainText; text: "F"; color: AppColors.textMuted }
        }
    }

    Rectangle { width: parent.width; height: 1; color: AppColors.border }

    RowLayout {
        width: parent.width
        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Saisi"; color: AppColors.textPrimary }
        Label {
            objectName: "mixteSaisi"
            textFormat: Text.PlainText
            text: Formats.money(mixte.saisi)
            font.bold: true
            color: mixte.valide ? AppColors.success : AppColors.textPrimary
        }
    }
    RowLayout {
        width: parent.width
        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Reste à payer"; color: AppColors.textPrimary }
        Label {
            objectName: "mixteReste"
            textFormat: Text.PlainText
            text: mixte.reste >= 0 ? Formats.money(mixte.reste) : "\u26A0\uFE0F Surplus de " + Formats.money(-mixte.reste)
            font.bold: true
            color: mixte.reste > 0 ? AppColors.error : (mixte.reste === 0 ? AppColors.success : AppColors.warning)
        }
    }
}
