import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A section head of the profitability tab: its title and its amount, both
// in the head's colour.
RowLayout {
    property string title
    property string amount
    property color tone: AppColors.textPrimary
    Layout.fillWidth: true
    Layout.topMargin: 8
    Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: parent.title; font: AppTheme.titleMedium; color: parent.tone }
    Label { textFormat: Text.PlainText; text: parent.amount; font: AppTheme.titleMedium; color: parent.tone }
}
