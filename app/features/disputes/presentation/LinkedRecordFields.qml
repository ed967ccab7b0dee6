pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A record's fields, read only: one line per field, label on the left.
AppCard {
    id: card
    property var fields: []

    padding: 0
    ColumnLayout {
        width: parent.width
        spacing: 0
        Repeater {
            model: card.fields
            delegate: Item {
                id: line
                required property var modelData
                required property int index
                Layout.fillWidth: true
                implicitHeight: row.implicitHeight + 24
                RowLayout {
                    id: row
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 16
                    Label {
                        textFormat: Text.PlainText
                        Layout.preferredWidth: Math.min(180, card.width * 0.4)
                        text: line.modelData.label
                        font: AppTheme.bodyMedium
                        color: AppColors.textMuted
                        elide: Text.ElideRight
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: line.modelData.value
                        font: AppTheme.bodyLarge
                        color: AppColors.textPrimary
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignRight
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    x: 16
                    width: parent.width - 32
                    height: 1
                    color: AppColors.border
                    visible: line.index < card.fields.length - 1
                }
            }
        }
    }
}
