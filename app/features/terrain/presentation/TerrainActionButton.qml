import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One of the two tinted action buttons of field mode.
AbstractButton {
    id: button

    property string iconName: ""
    property color tint: AppColors.gold

    implicitHeight: 96
    hoverEnabled: true

    background: Rectangle {
        radius: 16
        color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, button.down ? 0.22 : button.hovered ? 0.16 : 0.1)
        border.color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.45)
    }

    contentItem: Item {
        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width
            spacing: 6
            AppIcon { Layout.alignment: Qt.AlignHCenter; name: button.iconName; size: 28; color: button.tint }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: button.text
                font: AppTheme.titleMedium
                color: button.tint
            }
        }
    }
}
