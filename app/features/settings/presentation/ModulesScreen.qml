pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The organisation's optional modules, each with its switch.
PageScaffold {
    id: screen
    objectName: "modulesScreen"
    title: "Modules"

    ModulesModel { id: modules }

    BusyIndicator {
        anchors.centerIn: parent
        visible: modules.loading
        running: visible
        Material.accent: AppColors.gold
    }

    Flickable {
        anchors.fill: parent
        visible: !modules.loading
        contentHeight: column.implicitHeight + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(screen.width)
            y: 20
            width: screen.width - 2 * x
            spacing: 12

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: info.implicitHeight + 28
                radius: 12
                color: Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.10)
                border.color: Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.3)
                RowLayout {
                    id: info
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 12
                    AppIcon {
                        Layout.alignment: Qt.AlignTop
                        name: "info"
                        size: 20
                        color: AppColors.info
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: "Activez ou désactivez les fonctionnalités de votre compte. C'est immédiat, sans mise à jour de l'application."
                        font: AppTheme.bodyMedium
                        color: AppColors.textPrimary
                        wrapMode: Text.WordWrap
                    }
                }
            }

            Repeater {
                model: modules.modules
                ModuleRow {
                    required property var modelData
                    Layout.fillWidth: true
                    module: modelData
                    saving: modules.savingKey === modelData.key
                    onToggled: on => modules.toggle(modelData.key, on)
                }
            }
        }
    }
}
