pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Recording a transaction by hand: an entry or an expense, its label,
// amount, category, mode, day and notes. Offline it waits in the queue.
BottomSheet {
    id: sheet
    objectName: "addTransactionSheet"
    title: "Nouvelle transaction"
    primaryText: "Enregistrer"
    primaryBusy: form.saving
    primaryEnabled: !form.saving
    maxHeightRatio: 1
    onPrimaryClicked: form.save(libelleField.text, montantField.text,
                                notesField.text.length > 0 ? notesField.text : undefined)

    signal saved()

    AddTransactionForm {
        id: form
        onSaved: {
            sheet.saved()
            sheet.close()
        }
    }

    RowLayout {
        width: parent.width
        spacing: 10
        // The colours by name: a model holding them would be read again at
        // each step of a theme's fade, making the buttons anew under a
        // layout that lays them out at once when resized.
        Repeater {
            model: [ { key: "ENTREE", text: "Entrée", icon: "arrow_in", tone: "success" },
                     { key: "SORTIE", text: "Sortie", icon: "arrow_forward", tone: "error" } ]
            delegate: AbstractButton {
                id: typeButton
                required property var modelData
                readonly property bool selected: form.type === modelData.key
                readonly property color tone: AppColors[modelData.tone]
                objectName: "type_" + modelData.key
                Accessible.name: modelData.text
                Layout.fillWidth: true
                implicitHeight: 46
                onClicked: form.setType(modelData.key)
                background: Rectangle {
                    radius: 12
                    color: typeButton.selected ? Qt.rgba(typeButton.tone.r, typeButton.tone.g, typeButton.tone.b, 0.12) : "transparent"
                    border.width: typeButton.selected ? 1.5 : 1
                    border.color: typeButton.selected ? typeButton.tone : AppColors.border
                }
                contentItem: Row {
                    spacing: 6
                    Item { width: (typeButton.width - typeIcon.width - typeText.implicitWidth - 6) / 2 - 1; height: 1 }
                    AppIcon {
                        id: typeIcon
                        anchors.verticalCenter: parent.verticalCenter
                        name: typeButton.modelData.icon
                        size: 18
                        color: typeButton.selected ? typeButton.tone : AppColors.textMuted
                    }
                    Label {
                        id: typeText
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: typeButton.modelData.text
                        font.bold: typeButton.selected
                        color: typeButton.selected ? typeButton.tone : AppColors.textMuted
                    }
                }
            }
        }
    }
    AppTextField {
        id: libelleField
        objectName: "libelleField"
        limite: TextBounds.of("POST /vovad/finance/transactions", "libelle")
        width: parent.width
        label: "Libellé *"
    }
    AppTextField {
        id: montantField
        objectName: "montantField"
        width: parent.width
        label: "Montant (FCFA) *"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        validator: RegularExpressionValidator { regularExpression: /[0-9 ]*/ }
    }
    RowLayout {
        width: parent.width
        spacing: 10
        AppComboBox {
            objectName: "categorieBox"
            Layout.fillWidth: true
            placeholder: "Catégorie"
            model: form.categories
            textRole: "label"
            valueRole: "key"
            currentIndex: Math.max(0, form.categories.findIndex(c => c.key === form.categorie))
            onActivated: form.categorie = currentValue
        }
        AppComboBox {
            objectName: "modeBox"
            Layout.fillWidth: true
            placeholder: "Mode"
            model: form.modes
            textRole: "label"
            valueRole: "key"
            currentIndex: Math.max(0, form.modes.findIndex(m => m.key === form.mode))
            onActivated: form.mode = currentValue
        }
    }
    AbstractButton {
        objectName: "dateRow"
        Accessible.name: "Date : " + form.dateText
        width: parent.width
        implicitHeight: 48
        onClicked: picker.open()
        background: Rectangle { radius: 10; color: "transparent"; border.color: AppColors.border }
        contentItem: RowLayout {
            spacing: 10
            Item { implicitWidth: 2 }
            AppIcon { name: "calendar"; size: 18; color: AppColors.textMuted }
            Label {
                objectName: "dateText"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: form.dateText
                color: AppColors.textPrimary
            }
            AppIcon { name: "chevron_right"; size: 16; color: AppColors.textMuted }
            Item { implicitWidth: 2 }
        }
    }
    AppTextField {
        id: notesField
        objectName: "notesField"
        limite: TextBounds.of("POST /vovad/finance/transactions", "notes")
        width: parent.width
        label: "Notes (optionnel)"
    }

    DatePickerDialog {
        id: picker
        selectedDate: form.datePaiement
        minimumDate: new Date(2020, 0, 1)
        maximumDate: form.lastDay
        cancelText: "Annuler"
        okText: "OK"
        onAccepted: (day) => form.pickDay(day)
    }
}
