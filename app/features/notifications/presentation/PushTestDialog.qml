import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// What the back end said about the push test, with one "OK".
Popup {
    id: dialog
    objectName: "pushTestDialog"
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    property string report: ""

    function show(text) {
        report = text
        open()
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

    background: Rectangle {
        color: AppColors.card
        radius: 20
        border.color: AppColors.border
    }

    contentItem: ColumnLayout {
        spacing: 12
        Label {
            textFormat: Text.PlainText
            text: "Test du push"
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
        }
        Label {
            objectName: "pushTestReport"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: dialog.report
            font: AppTheme.bodyMedium
            color: AppColors.textMuted
            wrapMode: Text.WordWrap
        }
        AppButton {
            objectName: "pushTestOk"
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 8
            variant: "text"
            text: "OK"
            onClicked: dialog.close()
        }
    }
}
