import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Temps de préparation": the minutes the kitchen announces, given with the
// "Préparation" step. "Valider" hands the typed text over (the caller reads
// it and may refuse it under the field); "Ignorer" goes on without a time;
// closing the dialog otherwise sends nothing.
Popup {
    id: dialog
    objectName: "tempsPreparationDialog"
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.info
    Material.primary: AppColors.info
    Material.foreground: AppColors.textPrimary

    signal valider(string minutes)
    signal ignorer()

    function openFresh() {
        champ.text = ""
        champ.errorText = ""
        open()
        champ.forceActiveFocus()
    }
    function refuser(texte) { champ.errorText = texte }

    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalScrim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width - 48, 400) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 24

    background: Rectangle { color: AppColors.card; radius: 20; border.color: AppColors.border }

    contentItem: ColumnLayout {
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: "Temps de préparation"
            textFormat: Text.PlainText
            font: AppTheme.titleMedium
            color: AppColors.textPrimary
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppTextField {
                id: champ
                objectName: "tempsPreparationField"
                Layout.fillWidth: true
                label: "Minutes (ex : 30)"
                iconName: "clock"
                maximumLength: 5
                inputMethodHints: Qt.ImhDigitsOnly
                input.validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                input.onAccepted: dialog.valider(champ.text.trim())
            }
            Label {
                // Beside the typed figure, not its label.
                Layout.alignment: Qt.AlignBottom
                Layout.bottomMargin: 14
                text: "min"
                textFormat: Text.PlainText
                color: AppColors.textMuted
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "tempsIgnorer"
                variant: "text"
                tone: AppColors.textMuted
                text: "Ignorer"
                onClicked: { dialog.close(); dialog.ignorer() }
            }
            AppButton {
                objectName: "tempsValider"
                tone: AppColors.info
                text: "Valider"
                onClicked: dialog.valider(champ.text.trim())
            }
        }
    }
}
