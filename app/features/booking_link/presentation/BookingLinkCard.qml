import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One booking link: space, status, counts and mode; an active link can be
// shared or disabled.
AppCard {
    id: card
    property var view: ({})
    readonly property color tone: AppColors[view.statusTone || "error"]
    signal shareClicked()
    signal disableClicked()

    leftPadding: 19
    Rectangle {
        parent: card.background
        width: 3
        height: parent.height
        radius: 1.5
        color: card.tone
    }

    ColumnLayout {
        width: parent.width
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: card.view.nom || "Espace"
                elide: Text.ElideRight
                font: AppTheme.titleMedium
                color: AppColors.textPrimary
            }
            Rectangle {
                implicitWidth: pill.implicitWidth + 16
                implicitHeight: pill.implicitHeight + 6
                radius: height / 2
                color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, 0.12)
                border.color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, 0.4)
                Label { textFormat: Text.PlainText; id: pill; anchors.centerIn: parent; text: card.view.statusLabel || ""; color: card.tone; font: AppTheme.bodySmall }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            AppIcon { name: "eye"; size: 16; color: AppColors.textMuted }
            Label { textFormat: Text.PlainText; text: card.view.views || ""; font: AppTheme.bodySmall; color: AppColors.textMuted }
            Item { implicitWidth: 8 }
            AppIcon { name: "calendar"; size: 16; color: AppColors.textMuted }
            Label { textFormat: Text.PlainText; text: card.view.usages || ""; font: AppTheme.bodySmall; color: AppColors.textMuted }
            Item { Layout.fillWidth: true }
            Label { textFormat: Text.PlainText; text: card.view.modeLabel || ""; font: AppTheme.bodySmall; color: AppColors.textMuted }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: card.view.active === true
            spacing: 8
            AppButton {
                objectName: card.objectName + "_share"
                Layout.fillWidth: true
                variant: "outlined"
                iconName: "share"
                text: "Partager"
                accessibleName: text + ", " + (card.view.nom || "Espace")
                onClicked: card.shareClicked()
            }
            // Outlined like "Partager" beside it, and as tall.
            Rectangle {
                implicitWidth: 48
                implicitHeight: 48
                radius: 12
                color: "transparent"
                border.width: 1.5
                border.color: AppColors.border
                AppIconButton {
                    objectName: card.objectName + "_disable"
                    anchors.centerIn: parent
                    iconName: "link_off"
                    iconColor: AppColors.error
                    toolTip: "Désactiver"
                    Accessible.name: "Désactiver, " + (card.view.nom || "Espace")
                    onClicked: card.disableClicked()
                }
            }
        }
    }
}
