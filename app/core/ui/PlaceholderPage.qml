import QtQuick
import QtQuick.Controls
import Zelka.App

// A destination whose screen is not part of this version yet.
Item {
    id: page
    property string title: ""

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }
    Column {
        anchors.centerIn: parent
        spacing: 8
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.title
            color: AppColors.textPrimary
            font.pixelSize: 20
            font.bold: true
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Bientôt disponible"
            color: AppColors.textMuted
        }
    }
}
