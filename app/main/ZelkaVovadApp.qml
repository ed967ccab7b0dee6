import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelka.App

// The app root: theme, the global navigator, the register bubble over every
// route, and the impersonation / offline bars above everything.
Item {
    id: root
    objectName: "appRoot"

    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.background: AppColors.background
    Material.foreground: AppColors.textPrimary

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }

    ImpersonationWrap {
        anchors.fill: parent

        Item {
            anchors.fill: parent

            StackView {
                id: stack
                objectName: "navigator"
                anchors.fill: parent
                initialItem: Navigator.screenUrl("SplashScreen")
            }

            PosFloatingBubble {}
        }
    }

    // Above sheets and dialogs too: a failed save reports while its sheet
    // stays open.
    SnackBar {
        id: snackBar
        objectName: "snackBar"
        // The popup layer sits in the window's content at z 1000001.
        parent: root.Window.window ? root.Window.window.contentItem : root
        z: 1000002
    }

    Connections {
        target: Navigator
        function onPushRequested(url, properties) { stack.push(url, properties) }
        function onReplaceRequested(url, properties) { stack.replace(url, properties) }
        function onReplaceAllRequested(url, properties) { stack.replace(null, url, properties) }
        function onPopRequested() { if (stack.depth > 1) stack.pop() }
    }

    Connections {
        target: Shell
        function onSnackRequested(text, durationMs, isError, tone) { snackBar.showTone(text, durationMs, tone) }
    }

    Component.onCompleted: Navigator.attached = true
    Component.onDestruction: Navigator.attached = false
}
