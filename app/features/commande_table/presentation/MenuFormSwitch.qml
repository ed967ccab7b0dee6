import QtQuick
import QtQuick.Controls
import Zelka.App

// A switch of the menu's forms, its track and handle drawn here: the
// style's handle relies on a shadow effect that some renderers leave out.
Switch {
    id: toggle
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
}
