import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// One module: its name, what it does and its switch. The switch shows the
// stored flag; a click asks for the change and the switch follows once the
// flags have reloaded.
AppCard {
    id: row
    property var module: ({})
    property bool saving: false
    signal toggled(bool on)

    objectName: "module_" + (module.key || "")

    RowLayout {
        anchors.fill: parent
        spacing: 12

        BusyIndicator {
            objectName: "moduleSaving"
            visible: row.saving
            running: visible
            implicitWidth: 24
            implicitHeight: 24
            padding: 0
            Material.accent: AppColors.gold
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: row.module.label || ""
                font: AppTheme.titleMedium
                color: AppColors.textPrimary
                wrapMode: Text.WordWrap
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: row.module.description || ""
                font: AppTheme.bodySmall
                color: AppColors.textMuted
                wrapMode: Text.WordWrap
            }
        }
        Switch {
            id: toggle
            objectName: "moduleSwitch_" + (row.module.key || "")
            Accessible.name: row.module.label || ""
            enabled: !row.saving
            checked: row.module.on === true
            // Drawn here: the style's handle relies on a shadow effect that
            // some renderers leave out.
            indicator: Rectangle {
                implicitWidth: 44
                implicitHeight: 24
                x: toggle.leftPadding
                y: (toggle.height - height) / 2
                radius: height / 2
                opacity: toggle.enabled ? 1 : 0.5
                color: toggle.checked ? AppColors.gold : AppColors.border
                Behavior on color { ColorAnimation { duration: 120 } }
                Rectangle {
                    width: 18
                    height: 18
                    radius: 9
                    y: 3
                    x: toggle.checked ? parent.width - width - 3 : 3
                    color: "white"
                    Behavior on x { NumberAnimation { duration: 120 } }
                }
            }
            onClicked: {
                const wanted = checked
                // Back to the stored position until the reload says otherwise.
                checked = Qt.binding(() => row.module.on === true)
                row.toggled(wanted)
            }
        }
    }
}
