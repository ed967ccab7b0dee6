import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Scanner une table": the waiter points the app's code scanner at a
// table's QR code (or, without a camera, types or pastes its link); the
// table's orders open in its own view. The camera is off while a table is
// asked for and while its view is open.
PageScaffold {
    id: page
    objectName: "menuScanScreen"
    title: "Scanner une table"

    MenuScanFlow {
        id: flow
        objectName: "menuScanFlow"
        onOuvrirTable: (jeton, reponse) => Navigator.push("TableCommandesScreen",
                                                          { jeton: jeton, donnees: reponse, scanFlow: flow })
    }

    Rectangle { anchors.fill: parent; color: "black" }

    CodeScannerView {
        id: view
        objectName: "menuScanView"
        anchors.fill: parent
        active: page.visible && !flow.busy && !flow.enTable
        onDetected: (codes) => flow.onDetect(codes)
        takeTyped: (text) => flow.submitTyped(text)
        typedWait: flow.typedWait
    }

    // The guide frame; codes are read anywhere in the picture.
    Rectangle {
        anchors.centerIn: parent
        visible: view.cameraShown
        width: 240
        height: 240
        radius: 16
        color: "transparent"
        border.color: AppColors.gold
        border.width: 3
    }

    AppIconButton {
        objectName: "menuScanCamera"
        parent: page
        anchors { right: parent.right; rightMargin: 56; top: parent.top; topMargin: 6 }
        visible: view.cameraShown
        enabled: view.scanner.canSwitchCamera
        iconName: "sync"
        toolTip: "Changer de caméra"
        onClicked: view.scanner.switchCamera()
    }

    AppIconButton {
        objectName: "menuScanTorch"
        parent: page
        anchors { right: parent.right; rightMargin: 8; top: parent.top; topMargin: 6 }
        visible: view.cameraShown
        enabled: view.scanner.torchAvailable
        iconName: view.scanner.torchOn ? "flash_on" : "flash_off"
        toolTip: "Lampe"
        onClicked: view.scanner.toggleTorch()
    }

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        spacing: 10
        BusyIndicator {
            objectName: "menuScanBusy"
            Layout.alignment: Qt.AlignHCenter
            visible: flow.busy
            running: visible
            Material.accent: AppColors.gold
        }
        Rectangle {
            objectName: "menuScanMessage"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 520
            Layout.fillWidth: true
            implicitHeight: message.implicitHeight + 24
            radius: 12
            color: flow.message !== "" ? AppColors.error : Qt.rgba(0, 0, 0, 0.6)
            Label {
                id: message
                objectName: "menuScanMessageText"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                width: parent.width - 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: flow.message !== "" ? flow.message : "Placez le QR de la table dans le cadre"
                color: "white"
            }
        }
    }
}
