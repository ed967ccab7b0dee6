import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// What a page shows when its data could not be loaded: an icon, the
// reason, and a way to try again.
//
//   ErrorView { title: "Erreur de chargement"; message: error; onRetry: model.reload() }
Item {
    id: view

    property string title: ""
    property string message: ""
    property string iconName: "cloud_off"
    property string retryText: "Réessayer"

    signal retry()

    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 72
            height: 72
            radius: 36
            color: Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.12)
            AppIcon {
                anchors.centerIn: parent
                name: view.iconName
                color: AppColors.error
                size: 34
            }
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: view.title !== ""
            text: view.title
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Label {
            objectName: "errorMessage"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: view.message !== ""
            text: view.message
            font: AppTheme.bodyMedium
            color: AppColors.textMuted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        AppButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            variant: "outlined"
            iconName: "refresh"
            text: view.retryText
            onClicked: view.retry()
        }
    }
}
