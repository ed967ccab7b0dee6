import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Who is signed in: the round picture (or the initials) with a camera
// badge, the name and the e-mail. Tapping the picture changes it.
ColumnLayout {
    id: header
    property string initials: "?"
    property string avatarSource: ""
    property string name: ""
    property string email: ""
    signal avatarClicked()

    spacing: 6

    AbstractButton {
        id: avatar
        objectName: "profileAvatar"
        Accessible.name: "Photo de profil"
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 80
        implicitHeight: 80
        onClicked: header.avatarClicked()

        background: Rectangle {
            radius: width / 2
            color: AppColors.gold
            Label {
                objectName: "profileInitials"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: picture.status !== Image.Ready
                text: header.initials
                color: "white"
                font.pixelSize: 28
                font.bold: true
            }
            Image {
                id: picture
                anchors.fill: parent
                visible: status === Image.Ready
                source: header.avatarSource
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize.width: 160
                sourceSize.height: 160
                // Rounds the picture by painting what lies outside the circle
                // in the page colour (no shader: the software renderer has none).
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -20
                    radius: width / 2
                    color: "transparent"
                    border.width: 20
                    border.color: AppColors.background
                }
            }
        }

        Rectangle {
            x: avatar.width - width + 2
            y: avatar.height - height + 2
            width: 28
            height: 28
            radius: 14
            color: AppColors.card
            border.color: AppColors.border
            AppIcon {
                anchors.centerIn: parent
                name: "camera"
                size: 15
                color: AppColors.gold
            }
        }
    }

    Label {
        objectName: "profileName"
        textFormat: Text.PlainText
        Layout.fillWidth: true
        Layout.topMargin: 6
        horizontalAlignment: Text.AlignHCenter
        text: header.name
        font: AppTheme.titleLarge
        color: AppColors.textPrimary
        elide: Text.ElideRight
    }
    Label {
        objectName: "profileEmail"
        textFormat: Text.PlainText
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        visible: header.email !== ""
        text: header.email
        font: AppTheme.bodyMedium
        color: AppColors.textMuted
        elide: Text.ElideRight
    }
}
