import QtQuick
import QtQuick.Controls
import Zelka.App

// A group title with its count in an accent pill.
Row {
    id: header
    property string title: ""
    property int count: 0

    spacing: 8
    topPadding: 12
    bottomPadding: 4

    Label {
        textFormat: Text.PlainText
        anchors.verticalCenter: parent.verticalCenter
        text: header.title
        font.family: AppTheme.titleMedium.family
        font.pixelSize: AppTheme.titleMedium.pixelSize
        font.bold: true
        color: AppColors.textPrimary
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: countLabel.implicitWidth + 14
        implicitHeight: countLabel.implicitHeight + 4
        radius: height / 2
        color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.15)
        Label {
            id: countLabel
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: header.count
            font: AppTheme.bodySmall
            color: AppColors.gold
        }
    }
}
