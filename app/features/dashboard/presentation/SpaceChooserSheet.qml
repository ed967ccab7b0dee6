pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Which space's menu to open, when the organisation has several.
BottomSheet {
    id: sheet
    objectName: "spaceChooser"
    property var espaces: []
    signal chosen(var espace)

    function openWith(list) {
        espaces = list
        open()
    }

    title: "Choisir l'espace"

    Repeater {
        model: sheet.espaces
        ItemDelegate {
            id: row
            required property var modelData
            required property int index
            objectName: "spaceChoice_" + index
            Accessible.name: modelData.nom || "Espace"
            width: parent ? parent.width : 0
            padding: 10
            background: Rectangle {
                radius: 12
                color: row.down || row.hovered ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.08)
                                               : "transparent"
            }
            contentItem: RowLayout {
                spacing: 12
                DashboardTintBox { iconName: "storefront"; size: 38 }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: row.modelData.nom || "Espace"
                    font: AppTheme.titleMedium
                    color: AppColors.textPrimary
                    elide: Text.ElideRight
                }
                AppIcon { name: "chevron_right"; size: 18; color: AppColors.textMuted }
            }
            onClicked: {
                sheet.close()
                sheet.chosen(row.modelData)
            }
        }
    }
}
