import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One line of "À traiter": what waits, and where to deal with it. A
// button, which a screen reader reads and presses as one (a list's row
// would be read as an item of a list it is not in). Sized as the style's
// list rows are.
AbstractButton {
    id: row
    property string iconName
    property string title
    property string subtitle
    Accessible.name: title

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 10
    verticalPadding: 8
    background: Rectangle {
        radius: 12
        color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, row.down ? 0.16 : row.hovered ? 0.11 : 0.07)
    }
    contentItem: RowLayout {
        spacing: 12
        DashboardTintBox { iconName: row.iconName; size: 38 }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: row.title
                font: AppTheme.titleMedium
                color: AppColors.textPrimary
                elide: Text.ElideRight
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: row.subtitle
                font: AppTheme.bodySmall
                color: AppColors.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        AppIcon { name: "chevron_right"; size: 18; color: AppColors.textMuted }
    }
}
