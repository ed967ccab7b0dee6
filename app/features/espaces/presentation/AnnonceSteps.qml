pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The listing form's five steps as bars with their names; an earlier step
// can be tapped to go back to it.
RowLayout {
    id: header
    property int current: 0
    property bool locked: false
    signal back(int step)

    spacing: 6
    Repeater {
        model: ["Photos", "Fiche", "Lieu", "Prix", "Publier"]
        ColumnLayout {
            id: step
            required property string modelData
            required property int index
            objectName: "step_" + modelData
            Accessible.role: Accessible.Button
            Accessible.name: step.modelData
            Accessible.onPressAction: if (!header.locked && step.index < header.current) header.back(step.index)
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 4
            Rectangle { Layout.fillWidth: true; implicitHeight: 4; radius: 2; color: step.index <= header.current ? AppColors.gold : AppColors.border }
            Label {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: step.modelData
                font.bold: step.index === header.current
                font.pixelSize: 12
                color: step.index === header.current ? AppColors.gold : AppColors.textMuted
            }
            TapHandler { onTapped: if (!header.locked && step.index < header.current) header.back(step.index) }
        }
    }
}
