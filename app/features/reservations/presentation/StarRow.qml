pragma ComponentBehavior: Bound
import QtQuick
import Zelka.App

// Five amber stars, the first `value` filled; with `interactive`, tapping
// star k sets the value to k.
Row {
    id: row
    property int value: 0
    property real size: 14
    property bool interactive: false
    property string namePrefix: "star"
    spacing: interactive ? 6 : 1

    Repeater {
        model: 5
        AppIcon {
            id: star
            required property int index
            objectName: row.namePrefix + "_" + (index + 1)
            name: index < row.value ? "star_filled" : "star"
            size: row.size
            color: "#F59E0B"
            MouseArea {
                Accessible.role: Accessible.Button
                Accessible.name: (star.index + 1) + " sur 5"
                Accessible.onPressAction: clicked(null)
                anchors.fill: parent
                enabled: row.interactive
                cursorShape: Qt.PointingHandCursor
                onClicked: row.value = star.index + 1
            }
        }
    }
}
