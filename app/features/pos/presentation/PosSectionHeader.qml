import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A section's bold title with its add button on the right.
RowLayout {
    id: header
    property string title: ""
    property string actionName: ""
    property string actionText: ""
    signal action()
    spacing: 8

    Label {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: header.title
        font: AppTheme.titleMedium
        color: AppColors.textPrimary
        elide: Text.ElideRight
    }
    AppButton {
        objectName: header.actionName
        variant: "text"
        iconName: "add"
        text: header.actionText
        onClicked: header.action()
    }
}
