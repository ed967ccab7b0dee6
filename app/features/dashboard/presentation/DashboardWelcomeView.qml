import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// For an organisation without a space yet: one clear first step.
Item {
    id: view
    objectName: "dashboardWelcome"
    property DashboardModel dash

    DashboardProfileButton {
        objectName: "profileButton"
        anchors { top: parent.top; right: parent.right; margins: 16 }
        firstName: view.dash.firstName
        onClicked: view.dash.open("ProfileScreen", "Profil")
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 14

        DashboardTintBox {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 8
            size: 104
            radius: 28
            iconSize: 52
            iconName: "building_add"
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: view.dash.welcome
            font: AppTheme.displayMedium
            color: AppColors.textPrimary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Vous n'avez pas encore d'espace événementiel.\nCréez votre premier espace pour commencer."
            font: AppTheme.bodyLarge
            color: AppColors.textMuted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineHeight: 1.2
        }
        AppButton {
            objectName: "createFirstSpaceButton"
            Layout.fillWidth: true
            Layout.topMargin: 16
            iconName: "add"
            text: "Créer mon premier espace"
            onClicked: view.dash.createFirstSpace()
        }
    }
}
