import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// Edits one account field, or the first and last names together. Only
// "Enregistrer" saves; "Annuler", Escape and a tap outside change nothing.
Popup {
    id: dialog
    objectName: "editFieldDialog"
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    // "name", "phone" or "email".
    property string key: ""
    property string heading: ""
    signal nameSaved(string firstName, string lastName)
    signal fieldSaved(string key, string value)

    function openName(first, last) {
        key = "name"
        heading = "Nom complet"
        firstField.label = "Prénom"
        firstField.text = first
        lastField.text = last
        open()
        firstField.input.forceActiveFocus()
    }

    function openField(fieldKey, label, value) {
        key = fieldKey
        heading = label
        firstField.label = label
        firstField.text = value
        open()
        firstField.input.forceActiveFocus()
    }

    function save() {
        close()
        if (key === "name")
            nameSaved(firstField.text, lastField.text)
        else
            fieldSaved(key, firstField.text.trim())
    }

    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalScrim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width - 48, 420) : 420
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 24

    background: Rectangle {
        color: AppColors.card
        radius: 20
        border.color: AppColors.border
    }

    contentItem: ColumnLayout {
        spacing: 14
        Label {
            objectName: "editDialogTitle"
            textFormat: Text.PlainText
            text: dialog.heading
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
        }
        AppTextField {
            id: firstField
            objectName: "editFirstField"
            Layout.fillWidth: true
            limite: dialog.key === "" ? 0
                  : TextBounds.of("PUT /users/me/profile", dialog.key === "name" ? "firstName" : dialog.key)
            inputMethodHints: dialog.key === "phone" ? Qt.ImhDialableCharactersOnly
                            : dialog.key === "email" ? Qt.ImhEmailCharactersOnly : Qt.ImhNone
            onAccepted: dialog.save()
        }
        AppTextField {
            id: lastField
            objectName: "editLastField"
            Layout.fillWidth: true
            limite: TextBounds.of("PUT /users/me/profile", "lastName")
            visible: dialog.key === "name"
            label: "Nom"
            onAccepted: dialog.save()
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "editCancelButton"
                variant: "text"
                text: "Annuler"
                onClicked: dialog.close()
            }
            AppButton {
                objectName: "editSaveButton"
                text: "Enregistrer"
                onClicked: dialog.save()
            }
        }
    }
}
