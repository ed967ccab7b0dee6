import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One row of a settings card: an icon in a tinted square, a title and a
// muted subtitle; at the right its own control when it has one, else a
// chevron when it can be tapped. A thin line separates it from the row above.
AbstractButton {
    id: tile
    Accessible.name: title

    property string iconName: ""
    property color tint: AppColors.gold
    property string title: ""
    property string subtitle: ""
    property bool tappable: true
    property bool divider: false
    default property alias trailing: trailingHolder.data
    readonly property bool hasTrailing: trailingHolder.children.length > 0

    Layout.fillWidth: true
    implicitHeight: Math.max(64, row.implicitHeight + 20)
    hoverEnabled: tappable
    focusPolicy: tappable ? Qt.StrongFocus : Qt.NoFocus

    background: Item {
        Rectangle {
            anchors.fill: parent
            color: AppColors.textPrimary
            opacity: tile.tappable && tile.down ? 0.08 : tile.tappable && tile.hovered ? 0.04 : 0
        }
        Rectangle {
            visible: tile.divider
            x: 68
            width: parent.width - 68
            height: 1
            color: AppColors.border
        }
    }

    contentItem: RowLayout {
        id: row
        spacing: 14

        Rectangle {
            Layout.leftMargin: 16
            implicitWidth: 38
            implicitHeight: 38
            radius: 10
            color: Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.14)
            AppIcon {
                anchors.centerIn: parent
                name: tile.iconName
                size: 20
                color: tile.tint
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: tile.title
                font: AppTheme.titleMedium
                color: AppColors.textPrimary
                elide: Text.ElideRight
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: tile.subtitle !== ""
                text: tile.subtitle
                font: AppTheme.bodySmall
                color: AppColors.textMuted
                elide: Text.ElideRight
            }
        }
        Item {
            id: trailingHolder
            Layout.rightMargin: 12
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
            visible: tile.hasTrailing
        }
        AppIcon {
            Layout.rightMargin: 12
            visible: !tile.hasTrailing && tile.tappable
            name: "chevron_right"
            size: 20
            color: AppColors.textMuted
        }
    }
}
