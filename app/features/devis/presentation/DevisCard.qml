import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One quote in the list: its status colour along the left edge, the event
// and the status pill, the client and the reference, the total and the
// day it was written.
AbstractButton {
    id: card
    property var entry: ({})
    readonly property color tone: AppColors[entry.couleur] || AppColors.textMuted
    Accessible.name: entry.titre || ""

    implicitHeight: body.implicitHeight + 28
    background: Rectangle {
        radius: 14
        color: card.down ? Qt.lighter(AppColors.card, 1.08) : AppColors.card
        border.color: AppColors.border
        clip: true
        Rectangle {
            width: 3
            height: parent.height - 16
            anchors.verticalCenter: parent.verticalCenter
            x: 0
            radius: 1.5
            color: card.tone
        }
    }
    contentItem: Item {
        ColumnLayout {
            id: body
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                      leftMargin: 16; rightMargin: 14 }
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    objectName: "devisCardTitre"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.entry.titre || ""
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    font.bold: true
                    color: AppColors.textPrimary
                }
                Rectangle {
                    implicitWidth: pill.implicitWidth + 16
                    implicitHeight: pill.implicitHeight + 6
                    radius: 8
                    color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, 0.12)
                    border.color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, 0.4)
                    Label {
                        id: pill
                        objectName: "devisCardStatut"
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: card.entry.statutLabel || ""
                        font.pixelSize: 11
                        font.bold: true
                        color: card.tone
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                AppIcon { name: "person"; size: 15; color: AppColors.textMuted }
                Label {
                    objectName: "devisCardClient"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.entry.client || ""
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: AppColors.textPrimary
                }
                Label {
                    textFormat: Text.PlainText
                    text: card.entry.reference || ""
                    font.pixelSize: 11
                    color: AppColors.textMuted
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "devisCardTotal"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.entry.total || ""
                    font.pixelSize: 15
                    font.bold: true
                    color: AppColors.gold
                }
                Label {
                    textFormat: Text.PlainText
                    text: card.entry.date || ""
                    font.pixelSize: 11
                    color: AppColors.textMuted
                }
            }
        }
    }
}
