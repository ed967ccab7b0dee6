import QtQuick
import QtQuick.Controls
import Zelka.App

// A switch whose handle is drawn here: the style's relies on a shadow
// effect that some renderers leave out, leaving a bare track.
Switch {
    id: toggle
    property color tone: AppColors.gold
    indicator: Rectangle {
        implicitWidth: 44
        implicitHeight: 24
        x: toggle.leftPadding
        y: (toggle.height - height) / 2
        radius: height / 2
        opacity: toggle.enabled ? 1 : 0.5
        color: toggle.checked ? toggle.tone : AppColors.border
        Rectangle {
            width: 18
            height: 18
            radius: 9
            y: 3
            x: toggle.checked ? parent.width - width - 3 : 3
            color: "white"
        }
    }
}
