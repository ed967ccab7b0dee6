import QtQuick
import QtQuick.Controls
import Zelka.App

// The on/off switch of the menu's settings: it shows `on` as its owner holds
// it and reports a press with `basculer(voulu)`; the owner decides what
// shows next (a refused change comes back).
Switch {
    id: toggle
    property bool on: false
    property color tone: AppColors.gold
    signal basculer(bool voulu)

    checked: on
    indicator: Rectangle {
        implicitWidth: 44
        implicitHeight: 24
        x: toggle.leftPadding
        y: (toggle.height - height) / 2
        radius: height / 2
        opacity: toggle.enabled ? 1 : 0.5
        color: toggle.checked ? toggle.tone : AppColors.border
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
        const voulu = checked
        checked = Qt.binding(() => toggle.on)
        toggle.basculer(voulu)
    }
}
