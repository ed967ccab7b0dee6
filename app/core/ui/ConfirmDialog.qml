import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// Asks the user to confirm an action. `answered(yes)` comes once per
// opening: true only from the confirm button; Annuler, Escape and a tap
// outside all answer false. Items declared inside (a warning, a field) sit
// between the message and the buttons. A screen whose tests or callers
// know its buttons by other names gives them (`confirmObjectName`,
// `cancelObjectName`). A third choice, when `otherText` is set, sits on a
// row of its own above the two (it fits the narrowest window) and answers
// through `otherChosen()` alone, once per opening as well. A dialog that
// only tells (a refusal and its reasons) empties `cancelText`: its one
// button answers.
//
//   ConfirmDialog {
//       id: confirmDelete
//       destructive: true
//       confirmText: "Supprimer"
//       onAnswered: (yes) => { if (yes) model.remove(id) }
//   }
//   confirmDelete.openWith("Supprimer la table ?", "Cette action est définitive.")
Popup {
    id: dialog
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    property string title: ""
    property string message: ""
    property string confirmText: "Confirmer"
    property string cancelText: "Annuler"
    property bool destructive: false
    property string confirmObjectName: "confirmButton"
    property string cancelObjectName: "cancelButton"
    property string otherText: ""
    property string otherObjectName: "otherButton"
    property bool answeredThisTime: false
    default property alias extra: extras.data

    signal answered(bool yes)
    signal otherChosen()

    function openWith(newTitle, newMessage) {
        title = newTitle
        message = newMessage
        open()
    }

    function answer(yes) {
        if (answeredThisTime)
            return
        answeredThisTime = true
        answered(yes)
        close()
    }

    function answerOther() {
        if (answeredThisTime)
            return
        answeredThisTime = true
        otherChosen()
        close()
    }

    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalScrim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width - 48, 400) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 24

    onAboutToShow: answeredThisTime = false
    // Whatever closed the dialog without the buttons is a "no".
    onClosed: answer(false)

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
            objectName: "confirmTitle"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: dialog.title !== ""
            text: dialog.title
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
            wrapMode: Text.WordWrap
        }
        Label {
            objectName: "confirmMessage"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: dialog.message !== ""
            text: dialog.message
            font: AppTheme.bodyLarge
            color: AppColors.textMuted
            wrapMode: Text.WordWrap
        }
        ColumnLayout {
            id: extras
            Layout.fillWidth: true
            visible: children.length > 0
            spacing: 10
        }
        AppButton {
            objectName: dialog.otherObjectName
            Layout.fillWidth: true
            Layout.topMargin: 12
            visible: dialog.otherText !== ""
            variant: "outlined"
            text: dialog.otherText
            onClicked: dialog.answerOther()
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: dialog.otherText !== "" ? 0 : 12
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: dialog.cancelObjectName
                visible: dialog.cancelText !== ""
                variant: "text"
                text: dialog.cancelText
                onClicked: dialog.answer(false)
            }
            AppButton {
                objectName: dialog.confirmObjectName
                variant: dialog.destructive ? "danger" : "primary"
                text: dialog.confirmText
                onClicked: dialog.answer(true)
            }
        }
    }
}
