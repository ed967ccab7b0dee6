import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// Three hidden password fields, each with its own eye. The passwords go out
// exactly as typed; the back end decides what it accepts.
Popup {
    id: dialog
    objectName: "changePasswordDialog"
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    signal confirmed(string current, string next, string confirmation)

    function openEmpty() {
        for (const field of [current, next, confirmation]) {
            field.text = ""
            field.revealed = false
            field.input.passwordCharacter = "\u2022"
        }
        open()
        current.input.forceActiveFocus()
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
            textFormat: Text.PlainText
            text: "Changer le mot de passe"
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
        }
        AppTextField {
            id: current
            objectName: "currentPasswordField"
            Layout.fillWidth: true
            label: "Mot de passe actuel"
            password: true
        }
        AppTextField {
            id: next
            objectName: "newPasswordField"
            Layout.fillWidth: true
            label: "Nouveau mot de passe"
            password: true
        }
        AppTextField {
            id: confirmation
            objectName: "confirmPasswordField"
            Layout.fillWidth: true
            label: "Confirmer"
            password: true
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "passwordCancelButton"
                variant: "text"
                text: "Annuler"
                onClicked: dialog.close()
            }
            AppButton {
                objectName: "passwordConfirmButton"
                text: "Confirmer"
                onClicked: {
                    dialog.close()
                    dialog.confirmed(current.text, next.text, confirmation.text)
                }
            }
        }
    }
}
