import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A card of the day dashboard: a heading, then its rows.
AppCard {
    id: section
    property string title: ""
    property string iconName: ""
    property color titleColor: AppColors.textPrimary
    default property alias rows: list.data

    Column {
        width: parent.width
        spacing: 10
        Row {
            spacing: 8
            AppIcon { visible: section.iconName !== ""; name: section.iconName; size: 18; color: section.titleColor; anchors.verticalCenter: parent.verticalCenter }
            Label { textFormat: Text.PlainText; text: section.title; font.bold: true; color: section.titleColor; anchors.verticalCenter: parent.verticalCenter }
        }
        Column {
            id: list
            width: parent.width
            spacing: 8
        }
    }
}
