import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The update offer. A forced update has no "Plus tard" and stays open
// whatever the user taps or presses; "Mettre à jour" opens the download in
// the browser and leaves the dialog where it is.
Popup {
    id: dialog
    objectName: "updateDialog"
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    property bool forced: false
    property string latestName: ""
    property string notes: ""
    property string downloadUrl: ""

    anchors.centerIn: Overlay.overlay
    width: Overlay.overlay ? Math.min(Overlay.overlay.width - 48, 420) : 420
    modal: true
    Overlay.modal: ModalScrim {}
    focus: true
    padding: 24
    closePolicy: forced ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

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

        RowLayout {
            spacing: 10
            AppIcon { name: "update"; color: AppColors.gold; size: 26 }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Mise à jour disponible"
                font: AppTheme.titleLarge
                color: AppColors.textPrimary
                wrapMode: Text.WordWrap
            }
        }
        Label {
            objectName: "updateVersion"
            textFormat: Text.PlainText
            visible: dialog.latestName !== ""
            text: "Version " + dialog.latestName
            font: AppTheme.titleMedium
            color: AppColors.gold
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: dialog.notes !== "" ? dialog.notes : "Une nouvelle version de Zelka Ridad est disponible."
            font: AppTheme.bodyLarge
            color: AppColors.textMuted
            wrapMode: Text.WordWrap
        }
        Label {
            objectName: "updateForcedNote"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: dialog.forced
            text: "Cette mise à jour est nécessaire pour continuer."
            font: AppTheme.bodyMedium
            color: AppColors.error
            wrapMode: Text.WordWrap
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 12
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "updateLaterButton"
                visible: !dialog.forced
                variant: "text"
                text: "Plus tard"
                onClicked: dialog.close()
            }
            AppButton {
                objectName: "updateNowButton"
                iconName: "download"
                text: "Mettre à jour"
                onClicked: UpdateService.openDownload(dialog.downloadUrl)
            }
        }
    }
}
