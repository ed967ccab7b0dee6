import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A full-width shortcut: {id, label, icon, tint}, with its count: above 0
// it sits in a red pill over the top right corner.
AbstractButton {
    id: button
    property var shortcut: ({})
    property int count: 0
    readonly property color tint: AppColors[shortcut.tint || "gold"]
    Accessible.name: shortcut.label || ""

    objectName: "shortcut_" + (shortcut.label || "")
    implicitHeight: 56
    hoverEnabled: true

    background: Rectangle {
        radius: 14
        color: button.down ? Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.12)
                           : button.hovered ? Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.06) : AppColors.card
        border.color: AppColors.border
    }
    contentItem: RowLayout {
        spacing: 12
        DashboardTintBox {
            Layout.leftMargin: 10
            iconName: button.shortcut.icon || ""
            tint: button.tint
            size: 36
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: button.shortcut.label || ""
            font: AppTheme.titleMedium
            color: AppColors.textPrimary
            elide: Text.ElideRight
        }
        AppIcon {
            Layout.rightMargin: 12
            name: "chevron_right"
            size: 18
            color: AppColors.textMuted
        }
    }

    DashboardPill {
        objectName: "shortcutCount"
        visible: button.count > 0
        text: button.count
        tint: AppColors.error
        x: button.width - width + 4
        y: -6
        z: 2
    }
}
