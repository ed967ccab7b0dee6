import QtQuick
import QtQuick.Controls
import Zelka.App

// The bell of the top bar: the unread count on a red badge, and the
// notifications page on a press.
AppIconButton {
    id: bell
    objectName: "notificationBell"

    ProviderWatcher {
        id: unread
        provider: "notifsNonLuesProvider"
    }
    readonly property int count: unread.hasValue ? unread.value : 0

    iconName: "bell"
    iconColor: AppColors.textPrimary
    toolTip: "Notifications"
    onClicked: Navigator.push("NotificationsScreen")

    Rectangle {
        objectName: "notificationBadge"
        visible: bell.count > 0
        x: parent.width - width - 2
        y: 2
        height: 18
        width: Math.max(height, badgeText.implicitWidth + 10)
        radius: height / 2
        color: AppColors.error
        border.width: 2
        border.color: AppTheme.appBarBackground
        Label {
            id: badgeText
            objectName: "notificationBadgeText"
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: bell.count
            color: "white"
            font.pixelSize: 10
            font.bold: true
        }
    }
}
