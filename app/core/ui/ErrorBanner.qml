import QtQuick
import QtQuick.Controls
import Zelka.App

// A form's failure, in a box of the error colour under its fields.
Rectangle {
    id: banner
    property string text: ""
    visible: text !== ""
    implicitHeight: Math.max(icon.height, message.implicitHeight) + 20
    radius: 10
    color: Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.12)
    border.color: AppColors.error

    AppIcon {
        id: icon
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        name: "error"
        color: AppColors.error
        size: 18
    }
    Label {
        id: message
        objectName: banner.objectName + "Text"
        textFormat: Text.PlainText
        anchors.left: icon.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: banner.text
        color: AppColors.error
        wrapMode: Text.WordWrap
    }
}
