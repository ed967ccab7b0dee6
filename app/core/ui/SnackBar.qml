import QtQuick
import QtQuick.Controls
import Zelka.App

// The app's one snack bar: a short message at the bottom of the window,
// in the inverse of the page colours so it reads over any screen, or in a
// status colour: error for a failure, warning for a limit reached or a
// partial success, success, info for a piece of news, or muted for a quiet
// undo.
// It lets taps through: above an open sheet it may cover the sheet's button.
//
//   snackBar.show("Enregistré", 3000, false)
//   snackBar.showTone("Maximum atteint", 4000, "warning")
Rectangle {
    id: bar

    property alias text: label.text
    // "", "error", "warning", "success", "info" or "muted".
    property string tone: ""
    readonly property bool isError: tone === "error"

    function show(message, durationMs, error) {
        showTone(message, durationMs, error ? "error" : "")
    }

    // A warning or an error on screen is not covered at once by a plainer
    // message that follows it (a form's "Envoyé" after "nothing of your
    // changes was sent"): that one waits until the warning has been read,
    // `graveReadMs` at most, then shows for its whole time. A success is
    // never held longer, so the user does not miss it either.
    readonly property int graveReadMs: 1500
    property var waiting: null

    function showTone(message, durationMs, statusTone) {
        const t = statusTone || ""
        if (readTimer.running && t !== "error" && t !== "warning") {
            waiting = { message: message, durationMs: durationMs, tone: t }
            return
        }
        waiting = null
        label.text = message
        bar.tone = t
        hideTimer.interval = durationMs > 0 ? durationMs : 4000
        hideTimer.restart()
        if (t === "error" || t === "warning")
            readTimer.restart()
        else
            readTimer.stop()
        bar.opacity = 1
    }

    function hide() {
        waiting = null
        hideTimer.stop()
        readTimer.stop()
        bar.opacity = 0
    }

    readonly property color fill: tone === "error" ? AppColors.error
                                      : tone === "warning" ? AppColors.warning
                                      : tone === "success" ? AppColors.success
                                      : tone === "info" ? AppColors.info
                                      : tone === "muted" ? AppColors.textMuted
                                      : AppColors.textPrimary
    // Light status colours (the dark theme's green and amber) take dark text.
    readonly property color foreground: tone === ""
                                        ? AppColors.background
                                        : (0.299 * fill.r + 0.587 * fill.g + 0.114 * fill.b > 0.6
                                           ? "#0A0A0F" : "white")

    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24 - (1 - opacity) * 16
    width: Math.min(parent.width - 32, row.implicitWidth + 32)
    height: Math.max(48, label.implicitHeight + 24)
    radius: 12
    color: fill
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
            // Drawn only once the bar shows: the hidden bar exists from the
            // app's start, which need not draw an icon nobody sees.
            name: !bar.visible ? ""
                  : bar.tone === "error" ? "error" : bar.tone === "warning" ? "warning"
                  : bar.tone === "success" ? "check" : "info"
            color: bar.foreground
            size: 18
        }
        Label {
            id: label
            objectName: "snackText"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, bar.parent ? bar.parent.width - 94 : implicitWidth)
            wrapMode: Text.WordWrap
            font: AppTheme.bodyLarge
            color: bar.foreground
        }
    }

    Timer {
        id: hideTimer
        onTriggered: bar.opacity = 0
    }

    // The warning on screen has been read: what waited behind it shows.
    Timer {
        id: readTimer
        interval: bar.graveReadMs
        onTriggered: {
            const next = bar.waiting
            if (next) {
                bar.waiting = null
                bar.showTone(next.message, next.durationMs, next.tone)
            }
        }
    }
}
