import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One notification: the kind's icon on a tinted square, the title (heavier
// and dotted while unread), the message and how long ago it came. Unread
// rows are tinted with the kind's colour.
AbstractButton {
    id: tile
    Accessible.name: row.titre || ""

    property var row: ({})
    readonly property color tone: AppColors[row.tone || "textMuted"]
    readonly property bool unread: !row.lu

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }

    implicitHeight: content.implicitHeight + 28
    hoverEnabled: true

    background: Rectangle {
        radius: 14
        color: tile.unread ? tile.tint(tile.tone, tile.hovered ? 0.1 : 0.06)
                           : (tile.hovered ? Qt.lighter(AppColors.card, 1.04) : AppColors.card)
        border.width: 1
        border.color: tile.unread ? tile.tint(tile.tone, 0.3) : AppColors.border
    }

    contentItem: Item {
        RowLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 14

            Rectangle {
                Layout.alignment: Qt.AlignTop
                width: 44
                height: 44
                radius: 12
                color: tile.tint(tile.tone, 0.12)
                AppIcon {
                    anchors.centerIn: parent
                    name: tile.row.icon || "info"
                    color: tile.tone
                    size: 22
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        objectName: "notificationTitle"
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: tile.row.titre || ""
                        font.pixelSize: AppTheme.titleMedium.pixelSize
                        font.family: AppTheme.titleMedium.family
                        font.weight: tile.unread ? Font.Bold : Font.Medium
                        color: AppColors.textPrimary
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        objectName: "unreadDot"
                        visible: tile.unread
                        width: 9
                        height: 9
                        radius: 4.5
                        color: tile.tone
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: tile.row.message || ""
                    font: AppTheme.bodyMedium
                    color: AppColors.textMuted
                    wrapMode: Text.WordWrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.topMargin: 2
                    text: tile.row.when || ""
                    font: AppTheme.bodySmall
                    color: AppColors.textMuted
                    opacity: 0.85
                }
            }
        }
    }
}
