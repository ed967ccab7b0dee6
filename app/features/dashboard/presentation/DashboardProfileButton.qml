import QtQuick
import QtQuick.Controls
import Zelka.App

// The round profile button: the user's initial on the accent.
AbstractButton {
    id: button
    property string firstName: ""
    Accessible.name: "Profil"

    implicitWidth: 40
    implicitHeight: 40
    hoverEnabled: true
    AppToolTip {
        visible: button.hovered
        text: "Profil"
    }

    background: Rectangle {
        radius: width / 2
        color: AppColors.gold
        opacity: button.down ? 0.8 : 1
    }
    contentItem: Item {
        Label {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: button.firstName !== ""
            text: button.firstName.charAt(0).toUpperCase()
            color: "white"
            font.pixelSize: 17
            font.bold: true
        }
        AppIcon {
            anchors.centerIn: parent
            visible: button.firstName === ""
            name: "person"
            color: "white"
            size: 22
        }
    }
}
