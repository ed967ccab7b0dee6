import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A tab of the reservation whose content is not part of this version yet,
// titled; the page's back arrow leads out as from any tab.
Item {
    id: tab
    property string title: ""
    property string iconName: "tools"

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 360)
        spacing: 10
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 64; Layout.preferredHeight: 64; radius: 18
            color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.14)
            AppIcon { anchors.centerIn: parent; name: tab.iconName; color: AppColors.gold; size: 30 }
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: tab.title
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Bientôt disponible"
            font: AppTheme.bodyMedium
            color: AppColors.textMuted
        }
    }
}
