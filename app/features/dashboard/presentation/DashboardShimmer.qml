import QtQuick
import Zelka.App

// A placeholder block with a light band sweeping across it.
Rectangle {
    id: block
    radius: 12
    color: Qt.rgba(AppColors.textMuted.r, AppColors.textMuted.g, AppColors.textMuted.b, 0.12)
    clip: true

    Rectangle {
        id: sweep
        width: Math.max(80, block.width * 0.4)
        height: block.height
        x: -width
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, AppColors.isDark ? 0.06 : 0.45) }
            GradientStop { position: 1; color: "transparent" }
        }
        NumberAnimation on x {
            from: -sweep.width
            to: block.width
            duration: 1300
            loops: Animation.Infinite
            running: block.visible
        }
    }
}
