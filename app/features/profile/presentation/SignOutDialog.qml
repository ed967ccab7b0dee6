import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// Asks before signing out, and says what is still on this device: writes
// and sales not yet sent, open orders kept for the account. Online,
// "Envoyer d'abord" sends what can be sent, then the dialog shows what is
// left and the user decides. `answered(yes)` comes once per opening: true
// only from "Déconnexion"; Annuler, Escape and a tap outside answer false.
Popup {
    id: dialog
    objectName: "signOutDialog"
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    required property SignOutCheck check
    property bool answeredThisTime: false

    signal answered(bool yes)

    function answer(yes) {
        if (answeredThisTime)
            return
        answeredThisTime = true
        answered(yes)
        close()
    }

    // The keyboard starts on the safe choice that moves things on.
    function focusDefault() {
        (check.canSend ? sendButton : cancelButton).focusFromKeyboard()
    }

    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalScrim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width - 48, 440) : 440
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 24

    onAboutToShow: answeredThisTime = false
    onOpened: focusDefault()
    // Whatever closed the dialog without the buttons is a "no".
    onClosed: answer(false)

    // The send button takes no focus while busy: the keyboard gets a place back after.
    readonly property bool sending: check.sending
    onSendingChanged: if (!sending && opened) Qt.callLater(focusDefault)

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
        NumberAnimation { property: "scale"; from: 0.94; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }

    background: Rectangle {
        color: AppColors.card
        radius: 20
        border.color: AppColors.border
    }

    contentItem: ColumnLayout {
        spacing: 12

        Label {
            objectName: "signOutTitle"
            Layout.fillWidth: true
            text: "Déconnexion"
            textFormat: Text.PlainText
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
            wrapMode: Text.WordWrap
        }
        ColumnLayout {
            id: message
            objectName: "signOutMessage"
            Layout.fillWidth: true
            spacing: 4
            Repeater {
                id: lines
                model: dialog.check.lines
                delegate: RowLayout {
                    id: line
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    // The question stands apart from what is left.
                    Layout.topMargin: index > 0 && index === lines.count - 1 ? 8 : 0
                    spacing: 8
                    Label {
                        textFormat: Text.PlainText
                        visible: line.modelData.item
                        Layout.alignment: Qt.AlignTop
                        Layout.leftMargin: 4
                        text: "•"
                        font: AppTheme.bodyLarge
                        color: AppColors.textPrimary
                    }
                    Label {
                        objectName: "signOutLine"
                        Layout.fillWidth: true
                        text: line.modelData.text
                        textFormat: Text.PlainText
                        font: AppTheme.bodyLarge
                        color: line.modelData.item ? AppColors.textPrimary : AppColors.textMuted
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }
        // What the back end refused waits for the user, not for a send.
        AppButton {
            objectName: "seeRefusedButton"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: dialog.check.refused > 0
            variant: "outlined"
            iconName: "edit"
            text: "Voir les envois refusés"
            enabled: !dialog.check.sending
            onClicked: {
                dialog.answer(false)
                Navigator.push("RefusedWritesScreen")
            }
        }
        AppButton {
            id: sendButton
            objectName: "sendFirstButton"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: dialog.check.canSend || dialog.check.sending
            variant: "outlined"
            iconName: "upload"
            text: "Envoyer d'abord"
            busy: dialog.check.sending
            onClicked: dialog.check.sendFirst()
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: sendButton.visible ? 0 : 12
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                id: cancelButton
                objectName: "cancelButton"
                variant: "text"
                text: "Annuler"
                onClicked: dialog.answer(false)
            }
            AppButton {
                objectName: "confirmButton"
                variant: "danger"
                text: "Déconnexion"
                enabled: !dialog.check.sending
                onClicked: dialog.answer(true)
            }
        }
    }
}
