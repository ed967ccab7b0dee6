pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The access gate: an idle page (the figures counted since it opened, the
// agent on duty, "Démarrer le scan") and the camera view (the scan window,
// counters, pause and the verdict on each code). Without a camera, the code
// is typed, pasted or read from an image, and judged the same way.
PageScaffold {
    id: page
    objectName: "qrGateScreen"
    title: "QR Gate"

    QrGate { id: gate; objectName: "qrGate" }

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }
    function editAgent() { agentField.text = gate.agentNom; agentDialog.open() }

    // "Nom de l'agent".
    Popup {
        id: agentDialog
        objectName: "gateAgentDialog"
        parent: Overlay.overlay
        modal: true
        Overlay.modal: ModalScrim {}
        focus: true
        Material.theme: AppColors.isDark ? Material.Dark : Material.Light
        Material.accent: AppColors.gold
        width: parent ? Math.min(parent.width - 48, 360) : 360
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 3 : 0
        padding: 20
        onOpened: agentField.input.forceActiveFocus()
        background: Rectangle { color: AppColors.card; radius: 20; border.color: AppColors.border }
        contentItem: ColumnLayout {
            spacing: 14
            Label { textFormat: Text.PlainText; text: "Nom de l'agent"; font: AppTheme.titleLarge; color: AppColors.textPrimary }
            AppTextField {
                id: agentField
                objectName: "gateAgentField"
                Layout.fillWidth: true
                placeholderText: "Ex: Tarvio"
                limite: TextBounds.of("POST /vovad/qr/scanner", "agentNom")
                onAccepted: agentValidate.clicked()
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                AppButton { objectName: "gateAgentCancel"; variant: "text"; tone: AppColors.textMuted; text: "Annuler"; onClicked: agentDialog.close() }
                AppButton {
                    id: agentValidate
                    objectName: "gateAgentValidate"
                    text: "Valider"
                    onClicked: { gate.setAgent(agentField.text); agentDialog.close() }
                }
            }
        }
    }

    // ---- idle page --------------------------------------------------------
    Flickable {
        id: idle
        objectName: "gateIdle"
        anchors.fill: parent
        visible: !gate.scanning
        contentWidth: width
        contentHeight: idleColumn.implicitHeight + 48
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: idleColumn
            x: Responsive.hPad(idle.width)
            y: 24
            width: idle.width - 2 * x
            spacing: 16

            AppIcon { Layout.alignment: Qt.AlignHCenter; name: "qr_scanner"; size: 72; color: AppColors.gold }
            Label {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: "Scanner QR Gate"
                font: AppTheme.titleLarge
                color: AppColors.textPrimary
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Scannez les badges des invités pour valider\nleur entrée à l'événement."
                color: AppColors.textMuted
            }

            AppCard {
                objectName: "gateStats"
                Layout.fillWidth: true
                visible: gate.nbAutorises + gate.nbRefuses + gate.nbPersonnel + gate.nbPrestataires > 0
                ColumnLayout {
                    width: parent.width
                    spacing: 10
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Repeater {
                            model: [{ key: "autorises", label: "Invités ✓", tone: "success" },
                                    { key: "refuses", label: "Refusés", tone: "error" },
                                    { key: "total", label: "Total", tone: "textMuted" }]
                            Item {
                                id: stat
                                required property var modelData
                                required property int index
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                implicitHeight: figure.implicitHeight
                                // The thin line between two figures.
                                Rectangle {
                                    visible: stat.index > 0
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 1
                                    height: 36
                                    color: AppColors.border
                                }
                                ColumnLayout {
                                    id: figure
                                    anchors.centerIn: parent
                                    spacing: 2
                                    Label {
                                        objectName: "gateStat_" + stat.modelData.key
                                        textFormat: Text.PlainText
                                        Layout.alignment: Qt.AlignHCenter
                                        text: stat.modelData.key === "autorises" ? gate.nbAutorises
                                            : stat.modelData.key === "refuses" ? gate.nbRefuses
                                            : gate.nbAutorises + gate.nbRefuses
                                        font.pixelSize: 24
                                        font.bold: true
                                        color: AppColors[stat.modelData.tone]
                                    }
                                    Label { textFormat: Text.PlainText; Layout.alignment: Qt.AlignHCenter; text: stat.modelData.label; font: AppTheme.bodySmall; color: AppColors.textMuted }
                                }
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border; visible: gate.nbPersonnel + gate.nbPrestataires > 0 }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        visible: gate.nbPersonnel + gate.nbPrestataires > 0
                        spacing: 12
                        AppIcon { visible: gate.nbPersonnel > 0; name: "badge"; size: 16; color: AppColors.info }
                        Label { objectName: "gateStat_personnel"; visible: gate.nbPersonnel > 0; textFormat: Text.PlainText; text: "Personnel : " + gate.nbPersonnel; color: AppColors.info }
                        Rectangle { visible: gate.nbPersonnel > 0 && gate.nbPrestataires > 0; implicitWidth: 1; implicitHeight: 18; color: AppColors.border }
                        AppIcon { visible: gate.nbPrestataires > 0; name: "handshake"; size: 16; color: AppColors.warning }
                        Label { objectName: "gateStat_prestataires"; visible: gate.nbPrestataires > 0; textFormat: Text.PlainText; text: "Prestataires : " + gate.nbPrestataires; color: AppColors.warning }
                    }
                }
            }

            ItemDelegate {
                objectName: "gateAgentCard"
                Accessible.name: "Agent en poste : " + gate.agentNom
                Layout.fillWidth: true
                padding: 14
                onClicked: page.editAgent()
                background: Rectangle { radius: 14; color: AppColors.card; border.color: AppColors.border }
                contentItem: RowLayout {
                    spacing: 12
                    AppIcon { name: "badge"; size: 24; color: AppColors.gold }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { textFormat: Text.PlainText; text: "Agent en poste"; font: AppTheme.bodySmall; color: AppColors.textMuted }
                        Label { objectName: "gateAgentName"; textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: gate.agentNom; font.bold: true; color: AppColors.textPrimary }
                    }
                    AppIcon { name: "edit"; size: 18; color: AppColors.textMuted }
                }
            }

            AppButton {
                objectName: "gateStart"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                iconName: "qr_scanner"
                text: "Démarrer le scan"
                onClicked: gate.startScanning()
            }
        }
    }

    // ---- camera view ------------------------------------------------------
    Rectangle {
        id: cameraView
        objectName: "gateCamera"
        parent: page
        anchors.fill: parent
        z: 10
        visible: gate.scanning
        color: "black"

        CodeScannerView {
            id: scanView
            objectName: "gateScanView"
            anchors.fill: parent
            anchors.topMargin: scanView.cameraShown ? 0 : topBar.height
            anchors.bottomMargin: scanView.cameraShown ? 0 : bottomControls.height
            active: gate.scanning && !gate.paused && Qt.application.state === Qt.ApplicationActive
            onDetected: (codes) => gate.onDetect(codes)
            takeTyped: (text) => gate.submitTyped(text)
            typedWait: gate.typedWait
        }

        GateScanFrame {
            objectName: "gateFrame"
            anchors.fill: parent
            visible: scanView.cameraShown
            paused: gate.paused
            processing: gate.processing
        }

        Rectangle {
            id: topBar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 64
            gradient: Gradient {
                GradientStop { position: 0; color: "#E6000000" }
                GradientStop { position: 1; color: "transparent" }
            }
            RowLayout {
                anchors { fill: parent; leftMargin: 12; rightMargin: 8 }
                spacing: 8
                AbstractButton {
                    objectName: "gateAgentChip"
                    Accessible.name: "Agent en poste : " + gate.agentNom
                    Layout.maximumWidth: Math.max(90, cameraView.width * 0.3)
                    implicitWidth: chipRow.implicitWidth + 20
                    implicitHeight: 32
                    onClicked: page.editAgent()
                    background: Rectangle { radius: 16; color: Qt.rgba(1, 1, 1, 0.12) }
                    contentItem: RowLayout {
                        id: chipRow
                        spacing: 6
                        AppIcon { name: "person"; size: 14; color: "white" }
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: gate.agentNom; font.pixelSize: 13; color: "white" }
                        AppIcon { name: "edit"; size: 12; color: Qt.rgba(1, 1, 1, 0.7) }
                    }
                }
                GateCountPill { objectName: "gatePillAutorises"; count: gate.nbAutorises; tone: AppColors.success }
                GateCountPill { objectName: "gatePillRefuses"; count: gate.nbRefuses; tone: AppColors.error }
                GateCountPill { objectName: "gatePillPersonnel"; visible: gate.nbPersonnel > 0; count: gate.nbPersonnel; tone: AppColors.info; iconName: "badge" }
                GateCountPill { objectName: "gatePillPrestataires"; visible: gate.nbPrestataires > 0; count: gate.nbPrestataires; tone: AppColors.warning; iconName: "handshake" }
                Item { Layout.fillWidth: true }
                AppIconButton {
                    objectName: "gateTorch"
                    visible: scanView.cameraShown
                    enabled: scanView.scanner.torchAvailable
                    iconName: scanView.scanner.torchOn ? "flash_on" : "flash_off"
                    iconColor: scanView.scanner.torchOn ? AppColors.gold : Qt.rgba(1, 1, 1, 0.6)
                    toolTip: "Lampe"
                    onClicked: scanView.scanner.toggleTorch()
                }
                AppIconButton {
                    objectName: "gateStop"
                    iconName: "close"
                    iconColor: "white"
                    toolTip: "Arrêter"
                    onClicked: gate.stopScanning()
                }
            }
        }

        Rectangle {
            id: bottomControls
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 150
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: "#F0000000" }
            }
            ColumnLayout {
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
                spacing: 8
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    visible: gate.processing
                    spacing: 8
                    BusyIndicator { implicitWidth: 20; implicitHeight: 20; running: gate.processing; Material.accent: AppColors.gold }
                    Label { objectName: "gateChecking"; textFormat: Text.PlainText; text: "Vérification en cours…"; color: "white" }
                }
                AbstractButton {
                    objectName: "gatePause"
                    Accessible.name: gate.paused ? "Reprendre" : "Pause"
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 64
                    implicitHeight: 64
                    onClicked: gate.togglePause()
                    background: Rectangle { radius: 32; color: gate.paused ? AppColors.gold : Qt.rgba(1, 1, 1, 0.18) }
                    contentItem: Item { AppIcon { anchors.centerIn: parent; name: gate.paused ? "play" : "pause"; size: 28; color: "white" } }
                }
                Label {
                    objectName: "gateHint"
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: gate.paused ? "En pause — Appuyer pour reprendre" : "Pointer vers un badge QR"
                    color: Qt.rgba(1, 1, 1, 0.8)
                }
            }
        }

        // The verdict slides in from below and out again, above the pause
        // control so the agent can still reach it.
        Item {
            anchors { left: parent.left; right: parent.right; bottom: bottomControls.top; margins: 16; bottomMargin: 8 }
            height: resultCard.implicitHeight
            clip: false
            GateResultCard {
                id: resultCard
                objectName: "gateResult"
                width: Math.min(parent.width, 560)
                anchors.horizontalCenter: parent.horizontalCenter
                result: gate.hasResult ? gate.result : ({})
                visible: gate.hasResult || slide.running
                y: gate.hasResult ? 0 : height * 1.2 + bottomControls.height
                Behavior on y { NumberAnimation { id: slide; duration: 280; easing.type: Easing.OutCubic } }
            }
        }
    }
}
