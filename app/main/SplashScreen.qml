import QtQuick
import QtQuick.Controls
import Zelka.App

// The first screen: the monogram while the stored session is checked.
Item {
    id: splash
    objectName: "splashScreen"

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }

    Column {
        anchors.centerIn: parent
        spacing: 16

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80
            radius: 24
            color: AppColors.gold
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: "ZE"
                color: "white"
                font.pixelSize: 32
                font.weight: Font.ExtraBold
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Zelka Ridad"
            color: AppColors.textPrimary
            font.pixelSize: 22
            font.weight: Font.ExtraBold
        }
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: 28
            implicitHeight: 28
            running: true
        }
    }

    SplashController {
        id: controller
        onDecided: screen => Navigator.replace(screen)
    }

    Component.onCompleted: controller.start()
}
