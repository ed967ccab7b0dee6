import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One upcoming reservation as DashboardTexts.reservationCard gives it; a tap
// opens its detail.
AppCard {
    id: card
    property var reservation: ({})
    readonly property color tint: AppColors[reservation.tint || "textMuted"]

    padding: 14
    // Two children (the row and its tap area): the pane cannot work out its
    // own height, and the cards overlapped.
    contentHeight: row.implicitHeight
    signal tapped()

    MouseArea {
        Accessible.role: Accessible.Button
        // The client and the day: a client may book more than once.
        Accessible.name: [card.reservation.client || "", card.reservation.date || ""]
                         .filter(part => part !== "").join(", ")
        Accessible.onPressAction: clicked(null)
        anchors.fill: parent
        enabled: (card.reservation.id || "") !== ""
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: card.tapped()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 12
        DashboardTintBox {
            Layout.alignment: Qt.AlignTop
            iconName: "calendar"
            tint: card.tint
            size: 42
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: card.reservation.client || ""
                font: AppTheme.titleMedium
                color: AppColors.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: card.reservation.espace || ""
                font: AppTheme.bodyMedium
                color: AppColors.textMuted
                elide: Text.ElideRight
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: (card.reservation.date || "") !== ""
                text: card.reservation.date || ""
                font: AppTheme.bodySmall
                color: AppColors.textMuted
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 6
            DashboardPill {
                Layout.alignment: Qt.AlignRight
                filled: false
                tint: card.tint
                text: card.reservation.badge || ""
            }
            Label {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignRight
                visible: (card.reservation.amount || "") !== ""
                text: card.reservation.amount || ""
                font: AppTheme.titleMedium
                color: AppColors.gold
            }
        }
    }
}
