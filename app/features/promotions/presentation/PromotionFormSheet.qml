pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Nouvelle promotion": which listing, which offer, its discount and
// conditions, its last day; the preview follows every keystroke.
BottomSheet {
    id: sheet
    objectName: "promotionSheet"
    property var targets: []
    property var titles: []
    property date endDay: new Date()
    signal created()

    title: "Nouvelle promotion"
    primaryText: form.running ? "Publication…" : "Publier sur Zelka"
    primaryBusy: form.running

    function openWith(targetList, titleList) {
        targets = PromotionsUi.targetOptions(targetList)
        titles = PromotionsUi.titleOptions(titleList)
        target.currentIndex = 0
        offer.currentIndex = Math.max(0, titles.indexOf(PromotionsUi.initialTitle(titleList)))
        discount.text = ""
        conditions.text = ""
        const now = new Date()
        endDay = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 14, 12)
        form.ouvrir()
        open()
    }

    onPrimaryClicked: form.submit({ target: target.currentValue, title: offer.currentText,
                                    discount: discount.text, conditions: conditions.text }, endDay)

    PromotionForm {
        id: form
        onCreated: { sheet.close(); sheet.created() }
    }

    Label { textFormat: Text.PlainText; text: "Espace"; color: AppColors.textMuted; font: AppTheme.bodySmall }
    AppComboBox {
        id: target
        objectName: "promotionTarget"
        width: parent.width
        model: sheet.targets
        textRole: "label"
        valueRole: "value"
    }
    Label { textFormat: Text.PlainText; text: "Type d’offre"; color: AppColors.textMuted; font: AppTheme.bodySmall }
    AppComboBox {
        id: offer
        objectName: "promotionTitle"
        width: parent.width
        model: sheet.titles
    }
    Row {
        width: parent.width
        spacing: 12
        AppTextField {
            id: discount
            objectName: "promotionDiscount"
            width: (parent.width - 12) * 0.35
            label: "Réduction %"
            placeholderText: "10"
            inputMethodHints: Qt.ImhDigitsOnly
            errorText: form.discountErreur
            checkWhileTyping: false
        }
        AppTextField {
            id: conditions
            objectName: "promotionConditions"
            width: (parent.width - 12) * 0.65
            label: "Conditions"
            placeholderText: "en semaine"
            limite: TextBounds.of("POST /host/promotions", "conditions")
        }
    }
    Label { textFormat: Text.PlainText; text: "Fin de l’offre"; color: AppColors.textMuted; font: AppTheme.bodySmall }
    AppButton {
        objectName: "promotionEnd"
        width: parent.width
        variant: "outlined"
        iconName: "calendar"
        text: PromotionsUi.longDate(sheet.endDay)
        onClicked: {
            const now = new Date()
            picker.minimumDate = new Date(now.getTime() + 86400000)
            picker.maximumDate = new Date(now.getTime() + 120 * 86400000)
            picker.selectedDate = sheet.endDay
            picker.open()
        }
    }
    Rectangle {
        width: parent.width
        implicitHeight: previewLabel.implicitHeight + 20
        radius: 10
        color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.12)
        Label {
            id: previewLabel
            objectName: "promotionPreview"
            textFormat: Text.PlainText
            anchors.fill: parent
            anchors.margins: 10
            wrapMode: Text.WordWrap
            text: PromotionsUi.preview(discount.text, offer.currentText, conditions.text)
            color: AppColors.textPrimary
        }
    }
    Label {
        objectName: "promotionError"
        textFormat: Text.PlainText
        width: parent.width
        visible: form.error !== ""
        text: form.error
        wrapMode: Text.WordWrap
        color: AppColors.error
    }

    DatePickerDialog {
        id: picker
        onAccepted: (date) => sheet.endDay = date
    }
}
