import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The greeting and the day, with the QR menu, the bell, the module
// settings and the profile button on the right.
Rectangle {
    id: bar
    property DashboardModel dash

    implicitHeight: 76
    color: AppColors.background

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 6

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "dashboardGreeting"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: bar.dash.greeting
                font: AppTheme.titleLarge
                color: AppColors.textPrimary
                elide: Text.ElideRight
            }
            Label {
                objectName: "dashboardDay"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: bar.dash.dayLine
                font: AppTheme.bodyMedium
                color: AppColors.textMuted
                elide: Text.ElideRight
            }
        }

        AppIconButton {
            id: qrButton
            objectName: "qrButton"
            iconName: "qr_scanner"
            toolTip: "Scanner un QR"
            onClicked: qrMenu.popup(qrButton, 0, qrButton.height)
            AppMenu {
                id: qrMenu
                objectName: "qrMenu"
                AppMenuItem {
                    objectName: "qrOrdersEntry"
                    text: "Commandes (table)"
                    onTriggered: bar.dash.open("MenuScanScreen", "Commandes (table)")
                }
                AppMenuItem {
                    objectName: "qrGateEntry"
                    text: "Contrôle d'accès (badges)"
                    onTriggered: bar.dash.open("QrGateScreen", "Contrôle d'accès")
                }
            }
        }
        Loader {
            objectName: "notificationBell"
            active: bar.dash.bellSource != ""
            source: bar.dash.bellSource
            visible: active
        }
        DashboardProfileButton {
            objectName: "profileButton"
            Layout.leftMargin: 4
            firstName: bar.dash.firstName
            onClicked: bar.dash.open("ProfileScreen", "Profil")
        }
    }
}
