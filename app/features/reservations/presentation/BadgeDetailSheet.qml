pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One guest badge: its QR code full size, its details, and what can be
// done with it. Shows the badge as the tab had it when opened. The owner
// decides what exporting and revoking do (both close the sheet first);
// revoking asks first and is not offered for a revoked badge.
BottomSheet {
    id: sheet
    objectName: "badgeDetailSheet"

    property var badge: ({})
    property var reservation: ({})
    readonly property var view: BadgesUi.detail(badge, reservation)
    // The WhatsApp address asked for last, to recognise its answer.
    property string pendingUrl: ""

    signal exportRequested(var badge)
    signal revokeRequested(var badge)

    maxHeightRatio: 0.95

    function openFor(newBadge, record) {
        badge = newBadge
        reservation = record
        open()
    }

    function shareWhatsApp() {
        pendingUrl = BadgesUi.whatsAppUrl(badge, reservation)
        Documents.openUrl(pendingUrl, false)
    }

    Connections {
        target: Documents
        function onOpened(url, ok) {
            if (!ok && sheet.visible && url === sheet.pendingUrl)
                Shell.showSnack("WhatsApp non disponible sur cet appareil", 4000, true)
        }
    }

    ConfirmDialog {
        id: confirmRevoke
        objectName: "badgeRevokeConfirm"
        destructive: true
        confirmText: "Révoquer"
        onAnswered: (yes) => { if (yes) sheet.revokeRequested(sheet.badge) }
    }

    Rectangle {
        objectName: "badgeHeader"
        width: parent.width
        height: headerColumn.implicitHeight + 28
        radius: 16
        color: sheet.view.header
        ColumnLayout {
            id: headerColumn
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
            spacing: 6
            Label {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: sheet.view.typeLabel.toUpperCase()
                font.pixelSize: 11
                font.weight: Font.Black
                font.letterSpacing: 2
                color: "white"
            }
            Label {
                objectName: "badgeSheetName"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: sheet.view.name
                font.pixelSize: 24
                font.weight: Font.Black
                color: "white"
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    Item {
        width: parent.width
        height: 282 + 8
        Rectangle {
            anchors.centerIn: parent
            width: 274; height: 274; radius: 18
            color: "white"
            border.color: Qt.rgba(0, 0, 0, 0.08)
            QrImage {
                objectName: "badgeSheetQr"
                anchors.centerIn: parent
                visible: sheet.view.code !== ""
                text: sheet.view.code
                size: 250
            }
            AppIcon {
                anchors.centerIn: parent
                visible: sheet.view.code === ""
                name: "qr_code"
                size: 250
                color: "#BDBDC7"
            }
        }
        Rectangle {
            objectName: "badgeRevokedCover"
            anchors.centerIn: parent
            visible: sheet.view.revoked
            width: 282; height: 282; radius: 18
            color: Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.82)
            Label {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: "RÉVOQUÉ"
                font.pixelSize: 34
                font.weight: Font.Black
                color: "white"
            }
        }
    }

    AppCard {
        width: parent.width
        padding: 14
        ColumnLayout {
            width: parent.width
            spacing: 10
            Repeater {
                model: sheet.view.lines.slice(0, 1)
                delegate: infoLine
            }
            RowLayout {
                spacing: 10
                AppIcon { name: "tag"; size: 18; color: AppColors.textMuted }
                Label { textFormat: Text.PlainText; Layout.preferredWidth: 80; text: "Type :"; color: AppColors.textMuted; font: AppTheme.bodyMedium }
                Rectangle {
                    objectName: "badgeSheetType"
                    implicitWidth: typeText.implicitWidth + 20
                    implicitHeight: 24
                    radius: 12
                    color: Qt.rgba(sheet.view.header.r, sheet.view.header.g, sheet.view.header.b, 0.15)
                    border.color: Qt.rgba(sheet.view.header.r, sheet.view.header.g, sheet.view.header.b, 0.4)
                    Label {
                        id: typeText
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: sheet.view.typeLabel
                        font.pixelSize: 12
                        font.bold: true
                        color: sheet.view.header
                    }
                }
            }
            Repeater {
                model: sheet.view.lines.slice(1)
                delegate: infoLine
            }
        }
    }

    Component {
        id: infoLine
        RowLayout {
            id: line
            required property var modelData
            Layout.fillWidth: true
            spacing: 10
            AppIcon { name: line.modelData.icon; size: 18; color: AppColors.textMuted }
            Label { textFormat: Text.PlainText; Layout.preferredWidth: 80; text: line.modelData.label + " :"; color: AppColors.textMuted; font: AppTheme.bodyMedium }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: line.modelData.value
                font.pixelSize: 14
                font.bold: true
                color: AppColors.textPrimary
                wrapMode: Text.WordWrap
            }
        }
    }

    AppButton {
        objectName: "badgeSheetPdf"
        width: parent.width
        iconName: "document"
        text: "Badge PDF"
        onClicked: sheet.exportRequested(sheet.badge)
    }

    Button {
        id: whatsAppButton
        objectName: "badgeSheetWhatsApp"
        Accessible.name: "Envoyer via WhatsApp"
        width: parent.width
        height: 48
        topInset: 0
        bottomInset: 0
        onClicked: sheet.shareWhatsApp()
        background: Rectangle {
            radius: 12
            color: whatsAppButton.down ? Qt.darker("#25D366", 1.15) : "#25D366"
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 8
                AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "chat"; size: 20; color: "white" }
                Label {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Envoyer via WhatsApp"
                    font: AppTheme.titleMedium
                    color: "white"
                }
            }
        }
    }

    AppButton {
        objectName: "badgeSheetRevoke"
        width: parent.width
        visible: !sheet.view.revoked
        variant: "danger"
        iconName: "block"
        text: "Révoquer ce badge"
        onClicked: confirmRevoke.openWith("Révoquer ce badge ?",
                                          "Ce badge ne sera plus valide à l'entrée. Cette action est irréversible.")
    }
}
