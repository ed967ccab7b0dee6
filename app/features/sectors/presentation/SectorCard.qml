import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// One trade to tick: icon, label, description, and a check box (a radio
// button for the all-in-one choice, which stands alone).
Rectangle {
    id: card
    property var sector: ({})
    readonly property bool selected: sector.selected === true
    readonly property color tone: selected ? AppColors.gold : AppColors.textMuted

    signal toggle()

    implicitHeight: row.implicitHeight + 28
    radius: 14
    color: selected ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.08) : AppColors.card
    border.width: selected ? 1.5 : 1
    border.color: selected ? AppColors.gold : AppColors.border

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 8
        spacing: 14
        Rectangle {
            implicitWidth: 44
            implicitHeight: 44
            radius: 12
            color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, 0.12)
            AppIcon { anchors.centerIn: parent; name: card.sector.icon || ""; size: 24; color: card.tone }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: card.sector.label || ""
                font.family: AppTheme.titleMedium.family
                font.pixelSize: AppTheme.titleMedium.pixelSize
                font.bold: true
                color: AppColors.textPrimary
                wrapMode: Text.WordWrap
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: card.sector.description || ""
                font: AppTheme.bodySmall
                color: AppColors.textMuted
                wrapMode: Text.WordWrap
            }
        }
        RadioButton {
            objectName: card.objectName + "_radio"
            Accessible.name: card.sector.label || ""
            visible: card.sector.exclusive === true
            checked: card.selected
            focusPolicy: Qt.NoFocus
            Material.accent: AppColors.gold
        }
        AppCheckBox {
            objectName: card.objectName + "_check"
            Accessible.name: card.sector.label || ""
            visible: card.sector.exclusive !== true
            checked: card.selected
            focusPolicy: Qt.NoFocus
            Material.accent: AppColors.gold
        }
    }

    // Above the mark too: the whole card is the one way to toggle, so the
    // marks only ever show the model's choice.
    MouseArea {
        Accessible.role: Accessible.Button
        Accessible.name: card.sector.label || ""
        Accessible.onPressAction: clicked(null)
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.toggle()
    }
}
