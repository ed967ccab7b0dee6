pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One space of the list: type icon, name, type and commune, channel badge,
// then capacity, reservations and the lowest price. Tappable as a whole.
AppCard {
    id: card
    property var record: ({})
    readonly property var view: EspacesUi.card(record)
    signal tapped()

    function toneOf(name) { return name === "success" ? AppColors.success : name === "warning" ? AppColors.warning : AppColors.info }


    contentHeight: content.implicitHeight

    MouseArea { Accessible.role: Accessible.Button; Accessible.name: card.view.nom || ""; Accessible.onPressAction: clicked(null); anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: card.tapped() }

    ColumnLayout {
        id: content
        width: parent.width
        spacing: 12

        RowLayout {
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                radius: 12
                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.14)
                AppIcon { anchors.centerIn: parent; name: card.view.typeIcon; color: AppColors.gold; size: 24 }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.view.nom; font: AppTheme.titleMedium; color: AppColors.textPrimary; elide: Text.ElideRight }
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.view.subtitle; font: AppTheme.bodySmall; color: AppColors.textMuted; elide: Text.ElideRight }
                EspaceBadge { label: card.view.badgeLabel; iconName: card.view.badgeIcon; tone: card.toneOf(card.view.badgeTone) }
            }
            AppIcon { name: "chevron_right"; color: AppColors.textMuted; size: 20 }
        }

        Flow {
            Layout.fillWidth: true
            Layout.preferredHeight: childrenRect.height
            spacing: 16
            Repeater {
                model: [["group", card.view.capacite], ["calendar", card.view.reservations], ["wallet", card.view.prix]]
                delegate: Row {
                    id: figure
                    required property var modelData
                    visible: modelData[1] !== ""
                    spacing: 4
                    AppIcon { anchors.verticalCenter: parent.verticalCenter; name: figure.modelData[0]; color: AppColors.textMuted; size: 14 }
                    Label { textFormat: Text.PlainText; text: figure.modelData[1]; font: AppTheme.bodySmall; color: AppColors.textMuted }
                }
            }
        }
    }
}
