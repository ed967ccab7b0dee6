import QtQuick
import QtQuick.Controls
import Zelka.App

// A selectable chip: outlined when off, filled with the accent when on.
// On its own it toggles; inside a ChipGroup the group decides.
//
//   AppChip { text: "Bar"; iconName: "glass"; checked: filter.bar; onToggled: filter.bar = checked }
AbstractButton {
    id: chip

    property string iconName: ""
    // The colour that fills a chip when on (the accent unless told).
    property color tone: AppColors.gold

    checkable: true
    implicitHeight: 34
    implicitWidth: row.implicitWidth + 28
    hoverEnabled: true
    font: AppTheme.bodyMedium

    background: Rectangle {
        radius: height / 2
        color: chip.checked ? chip.tone
                            : chip.down || chip.hovered ? Qt.rgba(chip.tone.r, chip.tone.g, chip.tone.b, 0.1)
                                                        : AppColors.card
        border.width: chip.visualFocus ? 2 : 1
        border.color: chip.checked || chip.visualFocus ? chip.tone : AppColors.border
        Behavior on color { ColorAnimation { duration: 120 } }
    }

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.checked || chip.iconName !== ""
                name: chip.checked ? "check" : chip.iconName
                size: 16
                color: label.color
            }
            Label {
                id: label
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                font: chip.font
                color: chip.checked ? "white" : AppColors.textPrimary
            }
        }
    }
}
