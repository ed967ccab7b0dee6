import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelka.App

// The app's button. `variant` is "primary" (filled accent), "outlined",
// "text" or "danger" (filled error colour). While `busy` it shows a
// spinner in place of its icon and takes no clicks, so a request cannot be
// sent twice; `enabled` still works as usual on top of that. A button
// whose text is its whole content (an app bar's "Créer") shows the spinner
// in place of the text instead (`busyHidesText`).
//
//   AppButton { Layout.fillWidth: true; text: "Se connecter"; busy: login.busy
//               onClicked: login.submit() }
Item {
    id: root

    property string text
    // What a screen reader reads: the text, unless the button must say what
    // it acts on among its like ("Commencer, commande CMD-12" on each card).
    property string accessibleName: text
    property string iconName: ""
    property string variant: "primary"
    property bool busy: false
    property bool busyHidesText: false
    property real spinnerSize: 22
    property alias font: button.font
    readonly property bool filled: variant === "primary" || variant === "danger"
    // The accent unless given (a green "done" action, say).
    property color tone: variant === "danger" ? AppColors.error : AppColors.gold
    readonly property color foreground: filled ? "white" : tone

    signal clicked()

    // Gives the button the keyboard focus, ring shown (a dialog's first
    // choice). A button that kept its focus while busy gets the ring back too.
    function focusFromKeyboard() {
        button.forceActiveFocus(Qt.TabFocusReason)
        button.focusReason = Qt.TabFocusReason
    }

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }
    function fillColor() {
        if (!filled)
            return button.down ? tint(tone, 0.16) : button.hovered ? tint(tone, 0.08) : "transparent"
        if (!enabled)
            return AppColors.border
        return button.down ? Qt.darker(tone, 1.15) : tone
    }

    implicitWidth: Math.max(96, button.implicitWidth)
    implicitHeight: 48
    activeFocusOnTab: false

    Button {
        id: button
        objectName: root.objectName ? root.objectName + "Inner" : ""
        // Its words are drawn by the label below: a screen reader reads them here.
        Accessible.name: root.accessibleName
        anchors.fill: parent
        enabled: !root.busy
        topInset: 0
        bottomInset: 0
        leftPadding: 20
        rightPadding: 20
        font: AppTheme.titleMedium
        Material.elevation: 0
        onClicked: root.clicked()
        // Enter works like Space on a button that has the keyboard focus.
        Keys.onReturnPressed: root.clicked()
        Keys.onEnterPressed: root.clicked()

        background: Rectangle {
            radius: 12
            color: root.fillColor()
            border.width: root.variant === "outlined" ? 1.5 : 0
            border.color: root.tint(root.tone, root.enabled ? 1 : 0.4)
            // The keyboard focus ring.
            Rectangle {
                anchors.fill: parent
                anchors.margins: -3
                radius: parent.radius + 3
                color: "transparent"
                border.width: 2
                border.color: root.tint(root.tone, 0.5)
                visible: button.visualFocus
            }
        }

        contentItem: Item {
            implicitWidth: content.implicitWidth
            implicitHeight: content.implicitHeight
            Row {
                id: content
                anchors.centerIn: parent
                spacing: 8
                BusyIndicator {
                    objectName: root.objectName ? root.objectName + "Spinner" : ""
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.busy
                    running: root.busy
                    implicitWidth: root.spinnerSize
                    implicitHeight: root.spinnerSize
                    padding: 0
                    Material.accent: root.foreground
                }
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !root.busy && root.iconName !== ""
                    name: root.iconName
                    size: 18
                    color: label.color
                }
                Label {
                    id: label
                    objectName: root.objectName ? root.objectName + "Label" : ""
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !(root.busy && root.busyHidesText)
                    text: root.text
                    font: button.font
                    color: root.enabled ? root.foreground : AppColors.textMuted
                    elide: Text.ElideRight
                }
            }
        }
    }
}
