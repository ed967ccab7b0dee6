import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A shortcut of the home: an icon in its colour, a title and a subtitle.
AbstractButton {
    id: tile
    property string iconName: ""
    property string title: ""
    property string subtitle: ""
    property color tint: AppColors.gold
    Accessible.name: title

    implicitHeight: content.implicitHeight + 28
    hoverEnabled: true

    background: Rectangle {
        radius: 14
        color: tile.hovered ? Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.12) : AppColors.card
        border.color: Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.35)
    }

    contentItem: Item {
        RowLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 14
            spacing: 10
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: 12
                color: Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.15)
                AppIcon { anchors.centerIn: parent; name: tile.iconName; size: 22; color: tile.tint }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: tile.title
                    font.bold: true
                    color: AppColors.textPrimary
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: tile.subtitle
                    font.pixelSize: 12
                    color: AppColors.textMuted
                    elide: Text.ElideRight
                }
            }
        }
    }
}
