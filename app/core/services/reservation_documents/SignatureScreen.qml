pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The tenant signs the rental contract on the pad, with the mouse, a pen or
// a finger. "Valider la signature" hands the signature to `signedAction`
// when the opener gave one, closes the page and opens the export sheet of
// the signed contract over `exportHost`, the screen that opened this page.
// Leaving by the back arrow signs nothing and makes no PDF.
PageScaffold {
    id: page
    objectName: "signatureScreen"
    title: "Signature électronique"

    // A reservation, or any map of that shape.
    property var reservationMap: ({})
    // The lessor named in the contract.
    property string nom: "Propriétaire"
    // The opener's screen, where the signed contract's sheet opens.
    property Item exportHost: null
    // Optional: function (pngBytes), called once before the page closes.
    property var signedAction: null

    property bool busy: false
    readonly property var client: reservationMap && reservationMap.client ? reservationMap.client : ({})

    function shown(value) { return value === undefined || value === null ? "—" : String(value) }

    function validate() {
        if (pad.empty || busy)
            return
        busy = true
        try {
            const png = pad.exportPng()
            if (png.byteLength === 0) {
                busy = false
                return
            }
            if (typeof signedAction === "function")
                signedAction(png)
            const host = exportHost
            const map = reservationMap
            const job = ReservationPdfGenerator.contrat(map, nom, png)
            Navigator.pop()
            if (host)
                ReservationPdfGenerator.showExportSheet(host, job, "Contrat signé",
                                                        ReservationPdfGenerator.fileName("contrat_signe_", map), map)
        } catch (error) {
            // The page stays open with the signature drawn.
            console.warn("signature:", error)
        }
        busy = false
    }

    AppButton {
        objectName: "clearSignature"
        parent: page
        x: page.width - width - 8
        y: (56 - height) / 2
        z: 2
        variant: "text"
        tone: AppColors.error
        iconName: "refresh"
        text: "Effacer"
        onClicked: pad.clear()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        anchors.leftMargin: Responsive.hPad(page.width)
        anchors.rightMargin: Responsive.hPad(page.width)
        spacing: 12

        Rectangle {
            objectName: "signatureCard"
            Layout.fillWidth: true
            implicitHeight: cardRow.implicitHeight + 28
            radius: 14
            color: AppColors.card
            border.color: AppColors.border
            RowLayout {
                id: cardRow
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 14 }
                spacing: 12
                Rectangle {
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    radius: 22
                    color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.14)
                    AppIcon { anchors.centerIn: parent; name: "person"; size: 22; color: AppColors.gold }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { textFormat: Text.PlainText; text: "Signature du locataire"; font.pixelSize: 12; color: AppColors.textMuted }
                    Label {
                        objectName: "signatureClient"
                        Layout.fillWidth: true
                        text: page.shown(page.client.nom)
                        textFormat: Text.PlainText
                        font.pixelSize: 18
                        font.bold: true
                        color: AppColors.textPrimary
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "signatureEvent"
                        Layout.fillWidth: true
                        text: page.shown(page.reservationMap ? page.reservationMap.nomEvenement : undefined)
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: AppColors.textMuted
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Label {
            textFormat: Text.PlainText
            text: "Signez ci-dessous avec votre doigt"
            font: AppTheme.bodyMedium
            color: AppColors.textMuted
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 160

            // A soft shadow under the pad.
            Rectangle {
                anchors.fill: padFrame
                anchors.topMargin: 3
                anchors.bottomMargin: -3
                radius: padFrame.radius
                color: Qt.rgba(0, 0, 0, 0.12)
            }
            Rectangle {
                id: padFrame
                objectName: "signatureFrame"
                anchors.fill: parent
                radius: 16
                color: "white"
                border.width: pad.empty ? 1 : 2
                border.color: pad.empty ? AppColors.border : AppColors.gold

                SignaturePad {
                    id: pad
                    objectName: "signaturePad"
                    anchors.fill: parent
                    anchors.margins: 4

                    PointHandler {
                        objectName: "signatureHandler"
                        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchScreen | PointerDevice.Stylus
                        acceptedButtons: Qt.LeftButton
                        onActiveChanged: active ? pad.beginStroke(point.position) : pad.endStroke()
                        onPointChanged: if (active) pad.addPoint(point.position)
                    }
                }

                Label {
                    objectName: "signatureHint"
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    visible: pad.empty
                    text: "Signer ici"
                    font.pixelSize: 22
                    font.italic: true
                    color: "#BDBDC7"
                }
            }
        }

        AppButton {
            objectName: "validateSignature"
            Layout.fillWidth: true
            implicitHeight: 50
            iconName: "check"
            text: page.busy ? "Génération du PDF…" : "Valider la signature"
            busy: page.busy
            enabled: !pad.empty && !page.busy
            onClicked: page.validate()
        }
    }
}
