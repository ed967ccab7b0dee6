import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The large accent button at the top of field mode.
AbstractButton {
    id: button
    Accessible.name: title

    property string iconName: ""
    property string title: ""
    property string subtitle: ""

    implicitHeight: 84
    hoverEnabled: true

    background: Rectangle {
        radius: 18
        color: button.down ? Qt.darker(AppColors.gold, 1.12) : button.hovered ? Qt.lighter(AppColors.gold, 1.06) : AppColors.gold
    }

    contentItem: RowLayout {
        spacing: 14
        Rectangle {
            Layout.leftMargin: 16
            implicitWidth: 52
            implicitHeight: 52
            radius: 14
            color: Qt.rgba(1, 1, 1, 0.2)
            AppIcon { anchors.centerIn: parent; name: button.iconName; size: 28; color: "white" }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: button.title
                font.pixelSize: 18
                font.weight: Font.Bold
                color: "white"
                elide: Text.ElideRight
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: button.subtitle
                font: AppTheme.bodyMedium
                color: Qt.rgba(1, 1, 1, 0.85)
                elide: Text.ElideRight
            }
        }
        AppIcon { Layout.rightMargin: 16; name: "arrow_forward"; size: 22; color: "white" }
    }
}
