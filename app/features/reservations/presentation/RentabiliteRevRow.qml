import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A revenue row: its icon and amount in the row's colour, its label in the
// main text colour.
RowLayout {
    property string iconName
    property color tone: AppColors.gold
    property string label
    property string amount
    Layout.fillWidth: true
    spacing: 10
    AppIcon { name: parent.iconName; size: 20; color: parent.tone }
    Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: parent.label; color: AppColors.textPrimary }
    Label { textFormat: Text.PlainText; text: parent.amount; color: parent.tone }
}
