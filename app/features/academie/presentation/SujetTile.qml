import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One built-in topic: closed, its icon and title; a tap opens it in place
// (summary, the numbered steps, a worked example) and a second closes it.
Rectangle {
    id: tile
    property var sujet: ({})
    property bool expanded: false
    readonly property color tint: AppColors[sujet.tint || "gold"]

    implicitHeight: column.implicitHeight
    radius: 14
    color: AppColors.card
    border.color: AppColors.border
    clip: true

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        Item {
            objectName: tile.objectName + "_head"
            Accessible.role: Accessible.Button
            Accessible.name: tile.sujet.title || ""
            Accessible.onPressAction: tile.expanded = !tile.expanded
            Layout.fillWidth: true
            implicitHeight: 64
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 12
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 10
                    color: Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.14)
                    AppIcon { anchors.centerIn: parent; name: tile.sujet.icon || ""; color: tile.tint; size: 22 }
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: tile.sujet.title || ""
                    font.bold: true
                    color: AppColors.textPrimary
                    elide: Text.ElideRight
                }
                AppIcon {
                    name: "expand_more"
                    color: AppColors.textMuted
                    size: 22
                    rotation: tile.expanded ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: 150 } }
                }
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: tile.expanded = !tile.expanded }
        }

        ColumnLayout {
            objectName: tile.objectName + "_body"
            visible: tile.expanded
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppIcon { Layout.alignment: Qt.AlignTop; name: "lightbulb"; color: AppColors.warning; size: 18 }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: tile.sujet.summary || ""
                    color: AppColors.textPrimary
                    wrapMode: Text.WordWrap
                }
            }

            Label {
                textFormat: Text.PlainText
                Layout.topMargin: 4
                text: "COMMENT FAIRE"
                font.pixelSize: 11
                font.bold: true
                font.letterSpacing: 1.2
                color: AppColors.textMuted
            }

            Repeater {
                model: tile.sujet.steps || []
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 10
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 22
                        implicitHeight: 22
                        radius: 11
                        color: AppColors.gold
                        Label {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: modelData.number
                            font.pixelSize: 11
                            font.bold: true
                            color: "white"
                        }
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: modelData.text
                        color: AppColors.textPrimary
                        wrapMode: Text.WordWrap
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 4
                implicitHeight: example.implicitHeight + 24
                radius: 10
                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.07)
                border.color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.25)
                RowLayout {
                    id: example
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8
                    AppIcon { Layout.alignment: Qt.AlignTop; name: "play"; color: AppColors.gold; size: 18 }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        textFormat: Text.StyledText
                        // The app's own text, escaped in C++: no markup of its own.
                        text: "<b><font color=\"" + AppColors.gold + "\">Exemple — </font></b>"
                              + "<font color=\"" + AppColors.textMuted + "\">" + tile.sujet.exampleEscaped + "</font>"
                    }
                }
            }
        }
    }
}
