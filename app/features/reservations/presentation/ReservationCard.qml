import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One reservation of the list: the event and its client with the status,
// then the date, guests, badges and total, then the space. A row still
// waiting in the offline queue says "À synchroniser" in the accent.
AppCard {
    id: card
    property var record: ({})
    readonly property var view: ReservationsUi.card(record)
    signal tapped()

    padding: 0
    // Two children (the tap area and the rows): the height is the rows'.
    contentHeight: rows.implicitHeight

    MouseArea {
        Accessible.role: Accessible.Button
        // The client and the day: a client may book more than once.
        Accessible.name: [card.view.client || card.view.title || "", card.view.date || ""]
                         .filter(part => part !== "").join(", ")
        Accessible.onPressAction: clicked(null)
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }

    ColumnLayout {
        id: rows
        width: parent.width
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 42
                Layout.preferredHeight: 42
                radius: 10
                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.14)
                AppIcon { anchors.centerIn: parent; name: card.view.typeIcon; color: AppColors.gold; size: 22 }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: card.view.title
                    font.pixelSize: 14
                    font.bold: true
                    color: AppColors.textPrimary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: card.view.client
                    font.pixelSize: 12
                    color: AppColors.textMuted
                    elide: Text.ElideRight
                }
            }
            StatutPill {
                objectName: "cardStatut"
                text: card.view.statutLabel
                tone: card.view.statutColor
                iconName: card.view.refused ? "error" : card.view.pending ? "sync" : ""
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 10
            spacing: 6
            AppIcon { visible: card.view.date !== ""; name: "calendar"; size: 14; color: AppColors.textMuted }
            Label {
                textFormat: Text.PlainText
                visible: card.view.date !== ""
                Layout.rightMargin: 8
                text: card.view.date
                font.pixelSize: 12
                color: AppColors.textMuted
            }
            AppIcon { name: "group"; size: 14; color: AppColors.textMuted }
            Label { textFormat: Text.PlainText; Layout.rightMargin: 8; text: card.view.invites; font.pixelSize: 12; color: AppColors.textMuted }
            AppIcon { visible: card.view.badges !== ""; name: "qr_code"; size: 14; color: AppColors.textMuted }
            Label { textFormat: Text.PlainText; visible: card.view.badges !== ""; text: card.view.badges; font.pixelSize: 12; color: AppColors.textMuted }
            Item { Layout.fillWidth: true }
            Label {
                textFormat: Text.PlainText
                text: card.view.montant
                font.pixelSize: 13
                font.bold: true
                color: AppColors.gold
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            Layout.topMargin: 8
            spacing: 6
            AppIcon { name: "building"; size: 14; color: AppColors.textMuted }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: card.view.espace
                font.pixelSize: 11
                color: AppColors.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppIcon { name: "chevron_right"; size: 16; color: AppColors.textMuted }
        }
    }
}
