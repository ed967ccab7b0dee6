import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Sortie matériel": the equipment (typed or scanned), how many and notes.
// Saving hands the fields to `saved` and closes at once, once.
BottomSheet {
    id: sheet

    signal saved(string equipement, string quantite, string notes)

    objectName: "sortieSheet"
    maxHeightRatio: 1

    function submit() {
        if (equipement.text.trim() === "" || !quantite.validate() || !saisie.prendreEtFaire())
            return
        sheet.saved(equipement.text, quantite.text, notes.text)
        sheet.close()
    }

    SaisieUnique { id: saisie }

    Loader {
        id: scanLoader
        visible: false
        active: false
        sourceComponent: MiniScanDialog {
            // The scan replaces the field's text as read.
            onScanned: (text) => equipement.text = text
            onClosed: scanLoader.active = false
        }
        onLoaded: item.open()
    }

    Row {
        spacing: 10
        AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "package"; size: 24; color: "#3B82F6" }
        Label {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "Sortie matériel"
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
        }
    }

    RowLayout {
        width: parent.width
        spacing: 8
        AppTextField {
            id: equipement
            objectName: "sortieEquipementField"
            Layout.fillWidth: true
            label: "Équipement *"
            iconName: "package"
        }
        AppIconButton {
            objectName: "sortieScanButton"
            Layout.alignment: Qt.AlignBottom
            Layout.bottomMargin: 4
            iconName: "qr_scanner"
            iconColor: "#3B82F6"
            toolTip: "Scanner le QR"
            onClicked: scanLoader.active = true
        }
    }

    RowLayout {
        width: parent.width
        spacing: 10
        AppTextField {
            id: quantite
            objectName: "sortieQuantiteField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Quantité"
            iconName: "grid"
            text: "1"
            inputMethodHints: Qt.ImhDigitsOnly
            input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeys }
            validator: t => Validators.count(t)
        }
        AppTextField {
            id: notes
            objectName: "sortieNotesField"
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            label: "Notes (optionnel)"
            iconName: "edit"
        }
    }

    AppButton {
        objectName: "sortieSaveButton"
        width: parent.width
        text: "Enregistrer la sortie"
        enabled: equipement.text.trim() !== ""
        onClicked: sheet.submit()
    }
}
