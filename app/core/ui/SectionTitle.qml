import QtQuick
import QtQuick.Controls
import Zelka.App

// The small heading above a group of fields or cards.
Label {
    textFormat: Text.PlainText
    font: AppTheme.titleMedium
    color: AppColors.textMuted
    elide: Text.ElideRight
    topPadding: 8
    bottomPadding: 4
}
