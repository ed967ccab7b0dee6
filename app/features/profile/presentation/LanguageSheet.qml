pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The language choice. The application speaks French only for now: either
// row just closes the sheet.
BottomSheet {
    id: sheet
    objectName: "languageSheet"
    title: "Langue"

    Column {
        width: parent.width
        Repeater {
            model: [{ label: "Français", current: true }, { label: "English", current: false }]
            delegate: AbstractButton {
                id: row
                required property var modelData
                objectName: "language_" + modelData.label
                Accessible.name: modelData.label
                width: parent.width
                implicitHeight: 52
                hoverEnabled: true
                onClicked: sheet.close()
                background: Rectangle {
                    radius: 10
                    color: AppColors.textPrimary
                    opacity: row.down ? 0.08 : row.hovered ? 0.04 : 0
                }
                contentItem: RowLayout {
                    spacing: 12
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        Layout.leftMargin: 8
                        text: row.modelData.label
                        font: AppTheme.titleMedium
                        color: row.modelData.current ? AppColors.gold : AppColors.textPrimary
                    }
                    AppIcon {
                        Layout.rightMargin: 8
                        visible: row.modelData.current
                        name: "check"
                        size: 20
                        color: AppColors.gold
                    }
                }
            }
        }
    }
}
