pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The history of in-app notifications, newest first: mark everything read,
// clear, test the push messages, and open what an item is about.
Item {
    id: screen
    objectName: "notificationsScreen"

    NotificationsScreenModel {
        id: notifs
        onPushReportReady: report => reportDialog.show(report)
    }

    // The relative times ("Il y a 5 min") move on while the page is open.
    Timer {
        interval: 60000
        repeat: true
        running: screen.visible
        onTriggered: notifs.refreshTimes()
    }

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 56
            color: AppTheme.appBarBackground

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 8
                spacing: 4
                AppIconButton {
                    objectName: "backButton"
                    iconName: "arrow_back"
                    toolTip: "Retour"
                    onClicked: Navigator.pop()
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: "Notifications"
                    font: AppTheme.appBarTitle
                    color: AppColors.textPrimary
                    elide: Text.ElideRight
                }
                AppButton {
                    objectName: "markAllReadButton"
                    variant: "text"
                    text: "Tout lire"
                    implicitHeight: 40
                    onClicked: notifs.markAllRead()
                }
                AppIconButton {
                    id: moreButton
                    objectName: "moreActionsButton"
                    iconName: "more_vert"
                    // No tip left floating over a page pushed above this one.
                    toolTip: screen.StackView.status === StackView.Active ? "Plus d'actions" : ""
                    onClicked: moreMenu.popup(moreButton, 0, moreButton.height)
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: AppColors.border
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            LoadingState {
                anchors.centerIn: parent
                visible: notifs.loading
            }

            Label {
                objectName: "notificationsError"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 480)
                visible: notifs.hasError
                text: "Erreur : " + notifs.error
                color: AppColors.error
                font: AppTheme.bodyLarge
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }

            ColumnLayout {
                objectName: "notificationsEmpty"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 360)
                visible: !notifs.loading && !notifs.hasError && notifs.rows.length === 0
                spacing: 10
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    width: 88
                    height: 88
                    radius: 44
                    color: Qt.rgba(AppColors.textMuted.r, AppColors.textMuted.g, AppColors.textMuted.b, 0.1)
                    AppIcon {
                        anchors.centerIn: parent
                        name: "bell_off"
                        color: AppColors.textMuted
                        size: 40
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    text: "Aucune notification"
                    font: AppTheme.titleLarge
                    color: AppColors.textPrimary
                    horizontalAlignment: Text.AlignHCenter
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: "Vos actions importantes apparaîtront ici."
                    font: AppTheme.bodyMedium
                    color: AppColors.textMuted
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
            }

            ResponsiveBody {
                anchors.fill: parent
                maxWidth: Responsive.listMaxWidth
                visible: notifs.rows.length > 0

                ListView {
                    id: list
                    objectName: "notificationsList"
                    clip: true
                    spacing: 8
                    topMargin: 16
                    bottomMargin: 24
                    leftMargin: 16
                    rightMargin: 16
                    model: notifs.rows
                    ScrollBar.vertical: ScrollBar {}
                    delegate: NotificationTile {
                        required property var modelData
                        required property int index
                        objectName: "notificationTile_" + index
                        width: list.width - list.leftMargin - list.rightMargin
                        row: modelData
                        onClicked: notifs.open(modelData.id)
                    }
                }
            }
        }
    }

    AppMenu {
        id: moreMenu
        objectName: "moreActionsMenu"
        AppMenuItem {
            objectName: "testPushItem"
            text: "Tester la notification push"
            onTriggered: notifs.testPush()
        }
        AppMenuItem {
            objectName: "clearAllItem"
            text: "Tout effacer"
            onTriggered: notifs.clearAll()
        }
    }

    PushTestDialog {
        id: reportDialog
    }

    Keys.onEscapePressed: Navigator.pop()
}
