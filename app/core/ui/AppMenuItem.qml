import QtQuick
import QtQuick.Controls
import Zelka.App

// One entry of an AppMenu: its whole text on one line, in the palette.
MenuItem {
    id: entry

    // The text's colour: an entry may carry its action's tone (a deletion's red).
    property color tone: AppColors.textPrimary

    implicitHeight: 44
    leftPadding: 16
    rightPadding: 16
    font: AppTheme.bodyLarge

    contentItem: Label {
        textFormat: Text.PlainText
        text: entry.text
        font: entry.font
        color: entry.enabled ? entry.tone : AppColors.textMuted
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
