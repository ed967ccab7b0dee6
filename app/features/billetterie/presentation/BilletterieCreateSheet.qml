pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Nouvel événement": title, place, day, the ticket types (name, price,
// quota), then "Créer et obtenir le lien". A failure keeps every field.
BottomSheet {
    id: sheet
    objectName: "billetterieCreateSheet"

    // Invalid until a day is chosen.
    property date day: new Date(NaN)
    readonly property bool hasDay: !isNaN(day.getTime())

    title: "Nouvel événement"
    primaryText: "Créer et obtenir le lien"
    primaryBusy: creation.busy
    primaryEnabled: !creation.busy

    function openNew() {
        titre.text = ""
        lieu.text = ""
        day = new Date(NaN)
        rows.clear()
        rows.append({ nom: "", prix: "", quota: "" })
        creation.ouvrir()
        open()
        titre.input.forceActiveFocus()
    }

    function typedRows() {
        const out = []
        for (let i = 0; i < rows.count; ++i)
            out.push({ nom: rows.get(i).nom, prix: rows.get(i).prix, quota: rows.get(i).quota })
        return out
    }

    onPrimaryClicked: creation.save(titre.text, lieu.text, hasDay ? day : new Date(NaN), typedRows())
    // A sheet closed and opened again starts afresh; its fields go with it.
    onClosed: rows.clear()

    BilletterieCreation {
        id: creation
        onCreated: sheet.close()
    }
    ListModel { id: rows }

    AppTextField {
        id: titre
        objectName: "billetterieTitre"
        width: parent.width
        placeholderText: "Titre de l'événement *"
        limite: TextBounds.of("POST /billetterie/events", "titre")
    }
    AppTextField {
        id: lieu
        objectName: "billetterieLieu"
        width: parent.width
        placeholderText: "Lieu (espace)"
        limite: TextBounds.of("POST /billetterie/events", "lieu")
    }
    AbstractButton {
        id: dayBox
        objectName: "billetterieDate"
        Accessible.name: sheet.hasDay ? BilletterieUi.dateLongue(sheet.day) : "Date de l'événement"
        width: parent.width
        implicitHeight: 52
        activeFocusOnTab: true
        Keys.onReturnPressed: clicked()
        Keys.onSpacePressed: clicked()
        background: Rectangle {
            radius: 12
            color: AppColors.card
            border.color: dayBox.activeFocus ? AppColors.gold : AppColors.border
        }
        contentItem: RowLayout {
            spacing: 10
            AppIcon { Layout.leftMargin: 12; name: "calendar"; size: 20; color: AppColors.gold }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: sheet.hasDay ? BilletterieUi.dateLongue(sheet.day) : "Date de l'événement"
                color: sheet.hasDay ? AppColors.textPrimary : AppColors.textMuted
            }
        }
        onClicked: {
            picker.minimumDate = BilletterieUi.premierJour()
            picker.maximumDate = BilletterieUi.dernierJour()
            picker.selectedDate = sheet.hasDay ? sheet.day : new Date()
            picker.open()
        }
    }

    Label {
        textFormat: Text.PlainText
        topPadding: 8
        text: "Types de tickets"
        font: AppTheme.titleMedium
        color: AppColors.textPrimary
    }
    Repeater {
        model: rows
        delegate: RowLayout {
            id: typeRow
            required property int index
            required property string nom
            required property string prix
            required property string quota
            width: parent.width
            spacing: 8
            AppTextField {
                objectName: "billetterieTypeNom_" + typeRow.index
                Layout.fillWidth: true
                Layout.preferredWidth: 3
                placeholderText: "Nom (ex: VIP)"
                limite: TextBounds.of("POST /billetterie/events", "types[].nom")
                text: typeRow.nom
                onTextChanged: if (text !== typeRow.nom) rows.setProperty(typeRow.index, "nom", text)
            }
            AppTextField {
                objectName: "billetterieTypePrix_" + typeRow.index
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                placeholderText: "Prix"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: typeRow.prix
                onTextChanged: if (text !== typeRow.prix) rows.setProperty(typeRow.index, "prix", text)
            }
            AppTextField {
                objectName: "billetterieTypeQuota_" + typeRow.index
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                placeholderText: "Quota"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: typeRow.quota
                onTextChanged: if (text !== typeRow.quota) rows.setProperty(typeRow.index, "quota", text)
            }
            AppIconButton {
                objectName: "billetterieTypeRemove_" + typeRow.index
                visible: rows.count >= 2
                iconName: "delete"
                iconColor: AppColors.error
                toolTip: "Retirer ce type"
                Accessible.name: "Retirer le type " + (typeRow.nom || typeRow.index + 1)
                onClicked: rows.remove(typeRow.index)
            }
        }
    }
    AppButton {
        objectName: "billetterieAddType"
        variant: "text"
        iconName: "add"
        text: "Ajouter un type"
        onClicked: rows.append({ nom: "", prix: "", quota: "" })
    }
    Label {
        objectName: "billetterieCreateError"
        textFormat: Text.PlainText
        width: parent.width
        visible: creation.error !== ""
        text: creation.error
        wrapMode: Text.WordWrap
        color: AppColors.error
    }

    DatePickerDialog {
        id: picker
        onAccepted: (date) => sheet.day = date
    }
}
