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
                // On a narrow window the register bubble docks to a side
                // edge: the pages leave it that edge, so it never sits on one
                // of their controls, however they scroll.
                readonly property bool bulleVisible: PosSessions.connecte && PosSessions.bulle.length > 0
                anchors.leftMargin: bulleVisible ? PosSessions.gouttiere(PosSessions.positionBulle, parent.width, parent.height, false) : 0
                anchors.rightMargin: bulleVisible ? PosSessions.gouttiere(PosSessions.positionBulle, parent.width, parent.height, true) : 0
                // Keeps the keyboard inside the pages, so the back keys
                // below reach this root whatever page is on top.
                focus: true
                initialItem: Navigator.screenUrl("SplashScreen")

                // While it moves pages the stack keeps every press for
                // itself: a page coming in shows none of its controls until
                // then, so no tap is spent on a control that cannot take it.
                // The page going out slides away as the style's does; the
                // one coming in, as long, appears in place once it takes taps
                // (a page that slid out earlier comes back where it belongs),
                // and is activated then, as before.
                pushEnter: Transition {
                    SequentialAnimation {
                        PropertyAction { property: "x"; value: 0 }
                        PropertyAction { property: "opacity"; value: 0 }
                        PauseAnimation { duration: 200 }
                        PropertyAction { property: "opacity"; value: 1 }
                    }
                }
                pushExit: Transition {
                    NumberAnimation { property: "x"; from: 0; to: -0.5 * stack.width; duration: 200; easing.type: Easing.OutCubic }
                    NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200; easing.type: Easing.OutCubic }
                }
                popEnter: Transition {
                    SequentialAnimation {
                        PropertyAction { property: "x"; value: 0 }
                        PropertyAction { property: "opacity"; value: 0 }
                        PauseAnimation { duration: 200 }
                        PropertyAction { property: "opacity"; value: 1 }
                    }
                }
                popExit: Transition {
                    NumberAnimation { property: "x"; from: 0; to: 0.5 * stack.width; duration: 200; easing.type: Easing.OutCubic }
                    NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200; easing.type: Easing.OutCubic }
                }
                replaceEnter: Transition {
                    SequentialAnimation {
                        PropertyAction { property: "x"; value: 0 }
                        PropertyAction { property: "opacity"; value: 0 }
                        PauseAnimation { duration: 200 }
                        PropertyAction { property: "opacity"; value: 1 }
                    }
                }
                replaceExit: Transition {
                    NumberAnimation { property: "x"; from: 0; to: -0.5 * stack.width; duration: 200; easing.type: Easing.OutCubic }
                    NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200; easing.type: Easing.OutCubic }
                }
                function showCurrent() {
                    if (!busy && currentItem)
                        currentItem.opacity = 1
                }
                onBusyChanged: showCurrent()
                onCurrentItemChanged: showCurrent()
            }

            // Above every page, below the popup layer (z 1000001): an open
            // sheet or dialog covers it, so it never hides their buttons.
            // Built the first time there is a register to float, then kept
            // (its dialogs may still be closing when the last register
            // goes): start-up need not pay for it.
            Loader {
                objectName: "posBulleLoader"
                readonly property bool wanted: PosSessions.connecte && PosSessions.bulle.length > 0
                parent: root.Window.window ? root.Window.window.contentItem : root
                anchors.fill: parent
                z: 1000000
                active: false
                onWantedChanged: if (wanted) active = true
                Component.onCompleted: if (wanted) active = true
                // By address, not by type: naming the type here would have
                // the engine load the bubble and its sheets with this file.
                source: "qrc:/qt/qml/Zelka/App/features/pos/presentation/PosFloatingBubble.qml"
            }
        }
    }

    // The mouse's back button, over every page; other buttons pass through.
    MouseArea {
        objectName: "mouseBack"
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: root.goBack()
    }

    // Alt+Left leaves the page whatever holds the keyboard. Qt's tab bars
    // and lists read the arrow with or without Alt: after a tab was clicked
    // the key went back one tab at a time before the page. A shortcut comes
    // before them; an open sheet, dialog or menu still takes it first.
    Shortcut {
        sequences: ["Alt+Left"]
        onActivated: root.goBack()
    }

    // Escape, Alt+Left and the system back key leave the page on top the way
    // its back arrow does. Keys a page or an open popup takes never get here.
    Keys.onPressed: (event) => {
        const altLeft = event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier)
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || altLeft) {
            event.accepted = true
            root.goBack()
        }
    }

    // A popup that closes hands the keyboard to the window's content item,
    // which is above this root: the keys below would then reach nothing
    // until a click. Whenever the keyboard lands there (a sheet, a dialog or
    // a menu closed; the window came back from a dialog of the dialog
    // program), it goes back to the pages.
    readonly property Item keyboardItem: Window.activeFocusItem
    onKeyboardItemChanged: if (Window.window && keyboardItem === Window.contentItem) Qt.callLater(reclaimKeyboard)
    function reclaimKeyboard() {
        if (Window.window && (Window.activeFocusItem === Window.contentItem || !Window.activeFocusItem))
            stack.forceActiveFocus(Qt.OtherFocusReason)
    }

    // A page with a back() hook decides what leaving means (a form may
    // confirm first); any other page is simply popped. The first page has
    // nowhere to go back to, and a form whose save runs is not left.
    function goBack() {
        const page = stack.currentItem
        if (stack.depth < 2 || !page || stack.busy || !Navigator.retourPermis(page))
            return
        if (typeof page.back === "function")
            page.back()
        else
            popPage()
    }

    // The page on top goes, and with it any page closed beneath it.
    function popPage() {
        if (stack.depth > 1)
            stack.pop(Navigator.pageBelow(stack))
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
        // The splash gives way at once: it stands in for the first screen
        // and is not a page the user leaves (its fade would also repaint
        // the whole window translucent, frame after frame).
        function onReplaceRequested(url, properties) {
            const fromSplash = stack.depth === 1 && stack.currentItem && stack.currentItem.objectName === "splashScreen"
            stack.replace(url, properties, fromSplash ? StackView.Immediate : StackView.ReplaceTransition)
        }
        function onReplaceAllRequested(url, properties) { stack.replace(null, url, properties) }
        function onPopRequested() { root.popPage() }
        function onCloseRequested(held) {
            if (Navigator.holds(stack.currentItem, held))
                root.popPage()
            else
                Navigator.passOver(stack.find(function (page) { return Navigator.holds(page, held) }))
        }
    }

    Connections {
        target: Shell
        function onSnackRequested(text, durationMs, isError, tone) { snackBar.showTone(text, durationMs, tone) }
    }

    Component.onCompleted: Navigator.attached = true
    Component.onDestruction: Navigator.attached = false
}
