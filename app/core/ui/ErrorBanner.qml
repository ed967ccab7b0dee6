import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A form's failure, in a box of the error colour under its fields.
Rectangle {
    id: banner
    property string text: ""
    visible: text !== ""
    implicitHeight: row.implicitHeight + 20
    radius: 10
    color: Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.12)
    border.color: AppColors.error

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        AppIcon { name: "error"; color: AppColors.error; size: 18 }
        Label {
            objectName: banner.objectName + "Text"
            Layout.fillWidth: true
            text: banner.text
            color: AppColors.error
            wrapMode: Text.WordWrap
        }
    }
}
