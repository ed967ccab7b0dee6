import QtQuick
import QtQuick.Controls
import Zelka.App

// The app's one snack bar: a short message at the bottom of the window,
// in the inverse of the page colours so it reads over any screen, or in the
// error colour for a failure.
//
//   snackBar.show("Enregistré", 3000, false)
Rectangle {
    id: bar

    property alias text: label.text
    property bool isError: false

    function show(message, durationMs, error) {
        label.text = message
        bar.isError = !!error
        hideTimer.interval = durationMs > 0 ? durationMs : 4000
        hideTimer.restart()
        bar.opacity = 1
    }

    function hide() {
        hideTimer.stop()
        bar.opacity = 0
    }

    readonly property color foreground: isError ? "white" : AppColors.background

    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24 - (1 - opacity) * 16
    width: Math.min(parent.width - 32, row.implicitWidth + 32)
    height: Math.max(48, label.implicitHeight + 24)
    radius: 12
    color: isError ? AppColors.error : AppColors.textPrimary
    opacity: 0
    visible: opacity > 0
    z: 1000

    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: 16
        spacing: 10

        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: bar.isError ? "error" : "info"
            color: bar.foreground
            size: 18
        }
        Label {
            id: label
            objectName: "snackText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, bar.parent ? bar.parent.width - 94 : implicitWidth)
            wrapMode: Text.WordWrap
            font: AppTheme.bodyLarge
            color: bar.foreground
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: bar.hide()
    }

    Timer {
        id: hideTimer
        onTriggered: bar.opacity = 0
    }
}
