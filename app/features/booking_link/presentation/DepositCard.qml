import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One deposit: customer, status, amount and day; a held one can be released
// or refunded, one call at a time (`running` disables both buttons).
AppCard {
    id: card
    property var view: ({})
    property bool running: false
    readonly property color tone: AppColors[view.statusTone || "warning"]
    signal release()
    signal refund()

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
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.view.nom || "—"; elide: Text.ElideRight; font: AppTheme.titleMedium; color: AppColors.textPrimary }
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
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: Formats.money(card.view.amount || 0); font: AppTheme.titleLarge; color: AppColors.gold }
            Label { textFormat: Text.PlainText; visible: (card.view.date || "") !== ""; text: card.view.date || ""; font: AppTheme.bodySmall; color: AppColors.textMuted }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: card.view.held === true
            spacing: 8
            DepositActionButton {
                objectName: card.objectName + "_release"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                tone: AppColors.success
                iconName: "check"
                text: "Libérer"
                busy: card.running
                onClicked: card.release()
            }
            DepositActionButton {
                objectName: card.objectName + "_refund"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                tone: AppColors.error
                iconName: "undo"
                text: "Rembourser"
                busy: card.running
                onClicked: card.refund()
            }
        }
    }
}
