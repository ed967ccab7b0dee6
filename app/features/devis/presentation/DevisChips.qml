pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelka.App

// A sideways-scrolling row of filter chips over [{key, label}]; the chosen
// one is filled with the accent. Tapping the chosen chip keeps it chosen.
Flickable {
    id: strip
    property var model: []
    property string selected: ""
    // Each chip's objectName is prefix + its key ("" for the first).
    property string prefix: "chip_"
    signal picked(string key)

    implicitHeight: 46
    contentWidth: row.implicitWidth + 32
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Row {
        id: row
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Repeater {
            model: strip.model
            delegate: AbstractButton {
                id: chip
                required property var modelData
                readonly property bool chosen: strip.selected === modelData.key
                objectName: strip.prefix + (modelData.key === "" ? "tous" : modelData.key)
                Accessible.name: modelData.label
                implicitHeight: 34
                implicitWidth: label.implicitWidth + 28
                onClicked: strip.picked(modelData.key)
                background: Rectangle {
                    radius: height / 2
                    color: chip.chosen ? AppColors.gold : AppColors.surface
                    border.color: chip.chosen ? AppColors.gold : AppColors.border
                }
                contentItem: Label {
                    id: label
                    textFormat: Text.PlainText
                    text: chip.modelData.label
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 13
                    font.bold: chip.chosen
                    color: chip.chosen ? AppColors.background : AppColors.textMuted
                }
            }
        }
    }
}
