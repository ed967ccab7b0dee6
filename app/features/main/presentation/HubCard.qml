import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One entry of the "Plus" hub.
Rectangle {
    id: card
    property var item: ({})
    readonly property color tint: AppColors[item.tint || "gold"]
    signal open()

    objectName: "hubCard_" + (item.title || "")
    radius: 14
    color: AppColors.card
    border.color: AppColors.border

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 4
        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 10
            color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.12)
            AppIcon { anchors.centerIn: parent; name: card.item.icon || ""; color: card.tint; size: 22 }
        }
        Item { Layout.fillHeight: true }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: card.item.title || ""
            font.bold: true
            color: AppColors.textPrimary
            elide: Text.ElideRight
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: card.item.subtitle || ""
            color: AppColors.textMuted
            font: AppTheme.bodySmall
            elide: Text.ElideRight
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.open()
    }
}
