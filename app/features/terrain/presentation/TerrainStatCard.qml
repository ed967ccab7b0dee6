import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A counter of field mode: a number above its caption.
AppCard {
    id: card

    property int value: 0
    property string caption: ""
    property color tone: AppColors.gold

    padding: 14

    ColumnLayout {
        width: parent.width
        spacing: 4
        Label {
            objectName: card.objectName ? card.objectName + "Value" : ""
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: card.value
            font.pixelSize: 30
            font.weight: Font.Bold
            color: card.tone
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: card.caption
            font: AppTheme.bodySmall
            color: AppColors.textMuted
        }
    }
}
