import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelka.App

// Reads the QR code of a piece of equipment: the first code with a text
// closes the dialog with it (`scanned`), once. The cross, Escape or a tap
// outside close it without a result. Its scanner lives only while it is open.
Popup {
    id: dialog
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    property bool done: false

    signal scanned(string text)

    objectName: "miniScanDialog"
    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalScrim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: 20
    width: parent ? parent.width - 40 : 360
    height: 300
    y: parent ? (parent.height - height) / 2 : 0
    padding: 0

    function onDetect(codes) {
        if (dialog.done)
            return
        const text = TerrainUi.firstText(codes)
        if (text === "")
            return
        dialog.done = true
        view.active = false
        dialog.scanned(text)
        dialog.close()
    }

    background: Rectangle { color: "black"; radius: 16 }

    contentItem: Item {
        clip: true

        CodeScannerView {
            id: view
            objectName: "miniScanView"
            anchors.fill: parent
            anchors.topMargin: view.cameraShown ? 0 : 44
            active: dialog.visible && !dialog.done
            onDetected: (codes) => dialog.onDetect(codes)
        }

        Label {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            y: 14
            text: "Scanner le QR équipement"
            font: AppTheme.titleMedium
            color: "white"
        }

        AppIconButton {
            objectName: "miniScanClose"
            anchors { top: parent.top; right: parent.right; margins: 4 }
            iconName: "close"
            iconColor: "white"
            toolTip: "Fermer"
            onClicked: dialog.close()
        }
    }
}
