pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One promotion: target, status, the offer, its end and views; the owner's
// own promotions carry a menu of actions.
AppCard {
    id: card
    property var view: ({})
    readonly property color tone: AppColors[view.statusTone || "warning"]
    signal action(string name)

    borderColor: view.live ? AppColors.success : AppColors.border

    ColumnLayout {
        width: parent.width
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.view.target || ""; elide: Text.ElideRight; font: AppTheme.bodySmall; color: AppColors.textMuted }
            Rectangle {
                implicitWidth: pill.implicitWidth + 14
                implicitHeight: pill.implicitHeight + 6
                radius: height / 2
                color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, 0.14)
                Label { textFormat: Text.PlainText; id: pill; anchors.centerIn: parent; text: card.view.statusLabel || ""; color: card.tone; font: AppTheme.bodySmall }
            }
            AppIconButton {
                objectName: card.objectName + "_menu"
                visible: (card.view.menu || []).length > 0
                iconName: "more_vert"
                toolTip: "Actions"
                // The offer's words, as the card shows them under this button.
                Accessible.name: "Actions, " + (card.view.preview || "")
                onClicked: menu.popup()
                AppMenu {
                    id: menu
                    objectName: card.objectName + "_actions"
                    Repeater {
                        model: card.view.menu || []
                        AppMenuItem {
                            id: choice
                            required property string modelData
                            objectName: card.objectName + "_" + modelData
                            text: modelData
                            onTriggered: card.action(choice.modelData)
                        }
                    }
                }
            }
        }
        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.view.preview || ""; wrapMode: Text.WordWrap; font: AppTheme.titleLarge; color: AppColors.textPrimary }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            AppIcon { name: "clock"; size: 16; color: AppColors.textMuted }
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.view.footer || ""; elide: Text.ElideRight; font: AppTheme.bodySmall; color: AppColors.textMuted }
            AppIcon { name: "eye"; size: 16; color: AppColors.textMuted }
            Label { textFormat: Text.PlainText; text: String(card.view.views || 0); font: AppTheme.bodySmall; color: AppColors.textMuted }
        }
        Label { textFormat: Text.PlainText; visible: card.view.byTeam === true; text: "Créée par l’équipe Zelka"; color: AppColors.info; font: AppTheme.bodySmall }
    }
}
