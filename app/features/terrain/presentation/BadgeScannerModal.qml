import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The badge scanner, over the whole window: the camera (or, without one,
// the code typed or an image of it), the torch, and the code read shown for
// a few seconds. It checks nothing and stores nothing.
Popup {
    id: modal
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    objectName: "badgeScanner"
    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalScrim {}
    focus: true
    closePolicy: Popup.CloseOnEscape
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0

    background: Rectangle { color: "black" }

    BadgeScanFlow { id: flow; objectName: "badgeScanFlow" }

    contentItem: Item {
        CodeScannerView {
            id: view
            objectName: "badgeScanView"
            anchors.fill: parent
            anchors.topMargin: view.cameraShown ? 0 : bar.height
            active: modal.visible
            onDetected: (codes) => flow.onDetect(codes)
            takeTyped: (text) => flow.submitTyped(text)
            typedWait: flow.typedWait
        }

        RowLayout {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 56
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 4
            AppIconButton {
                objectName: "badgeScannerClose"
                iconName: "close"
                iconColor: "white"
                toolTip: "Fermer"
                onClicked: modal.close()
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Scanner"
                font: AppTheme.appBarTitle
                color: "white"
            }
            AppIconButton {
                objectName: "badgeTorchButton"
                visible: view.cameraShown
                enabled: view.scanner.torchAvailable
                iconName: view.scanner.torchOn ? "flash_on" : "flash_off"
                iconColor: view.scanner.torchOn ? AppColors.gold : Qt.rgba(1, 1, 1, 0.6)
                toolTip: "Lampe"
                onClicked: view.scanner.toggleTorch()
            }
        }

        Rectangle {
            objectName: "badgeScanBanner"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.bottomMargin: 60
            visible: flow.message !== ""
            height: bannerText.implicitHeight + 28
            radius: 14
            color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.92)
            Label {
                id: bannerText
                textFormat: Text.PlainText
                anchors.centerIn: parent
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                text: flow.message
                font.pixelSize: 16
                font.weight: Font.Bold
                color: "white"
                wrapMode: Text.Wrap
            }
        }
    }
}
