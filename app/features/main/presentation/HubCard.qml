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
    // Tall enough for its texts, which wrap rather than lose their end on a
    // narrow window.
    implicitHeight: content.implicitHeight + 2 * content.anchors.margins

    ColumnLayout {
        id: content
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
            objectName: "hubCardTitle"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: card.item.title || ""
            font.bold: true
            color: AppColors.textPrimary
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "hubCardSubtitle"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: card.item.subtitle || ""
            color: AppColors.textMuted
            font: AppTheme.bodySmall
            wrapMode: Text.Wrap
        }
    }

    MouseArea {
        Accessible.role: Accessible.Button
        Accessible.name: card.item.title || ""
        Accessible.onPressAction: clicked(null)
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.open()
    }
}
