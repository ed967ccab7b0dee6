import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The application's name, version and purpose.
Popup {
    id: dialog
    objectName: "aboutDialog"
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalScrim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width - 48, 400) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 24

    background: Rectangle {
        color: AppColors.card
        radius: 20
        border.color: AppColors.border
    }

    contentItem: ColumnLayout {
        spacing: 12
        RowLayout {
            spacing: 10
            Rectangle {
                implicitWidth: 36
                implicitHeight: 36
                radius: 9
                color: AppColors.gold
                Label {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: "ZE"
                    color: "white"
                    font.bold: true
                }
            }
            Label {
                textFormat: Text.PlainText
                text: "Zelka Ridad"
                font: AppTheme.titleLarge
                color: AppColors.textPrimary
            }
        }
        Label {
            textFormat: Text.PlainText
            text: "Version 1.0.2"
            font: AppTheme.bodyMedium
            color: AppColors.textMuted
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Gérez vos espaces événementiels et réservations depuis votre mobile."
            font: AppTheme.bodyMedium
            color: AppColors.textPrimary
            wrapMode: Text.WordWrap
        }
        AppButton {
            objectName: "aboutCloseButton"
            Layout.alignment: Qt.AlignRight
            variant: "text"
            text: "Fermer"
            onClicked: dialog.close()
        }
    }
}
