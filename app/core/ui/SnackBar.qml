import QtQuick
import QtQuick.Controls
import Zelka.App

// The app's one snack bar: a short message at the bottom of the window.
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

    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24
    width: Math.min(parent.width - 32, label.implicitWidth + 32)
    height: label.implicitHeight + 24
    radius: 8
    color: isError ? AppColors.error : "#323232"
    opacity: 0
    visible: opacity > 0
    z: 1000

    Behavior on opacity { NumberAnimation { duration: 150 } }

    Label {
        id: label
        objectName: "snackText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, bar.parent ? bar.parent.width - 64 : implicitWidth)
        wrapMode: Text.WordWrap
        color: "white"
    }

    Timer {
        id: hideTimer
        onTriggered: bar.opacity = 0
    }
}
