import QtQuick
import QtQuick.Controls
import Zelka.App

// One entry of an AppMenu: its whole text on one line, in the palette.
MenuItem {
    id: entry

    implicitHeight: 44
    leftPadding: 16
    rightPadding: 16
    font: AppTheme.bodyLarge

    contentItem: Label {
        text: entry.text
        font: entry.font
        color: entry.enabled ? AppColors.textPrimary : AppColors.textMuted
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        color: entry.highlighted || entry.hovered
               ? Qt.rgba(AppColors.textPrimary.r, AppColors.textPrimary.g, AppColors.textPrimary.b,
                         entry.down ? 0.12 : 0.06)
               : "transparent"
    }
}
