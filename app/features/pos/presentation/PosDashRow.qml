import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A row of the day dashboard: an icon, a label and an amount.
RowLayout {
    id: row
    property string iconName: ""
    property string label: ""
    property string amount: ""
    property color amountColor: AppColors.textPrimary
    spacing: 10

    AppIcon { name: row.iconName; size: 20; color: AppColors.textMuted }
    Label {
        Layout.fillWidth: true
        text: row.label
        textFormat: Text.PlainText
        color: AppColors.textPrimary
        elide: Text.ElideRight
    }
    Label { textFormat: Text.PlainText; text: row.amount; font.bold: true; color: row.amountColor }
}
