import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// Offers to send the receipt of the sale just made by WhatsApp, the PDF
// next to it through the share sheet. "Ignorer" and a finished sending
// hand over to what follows (`termine`); a tap outside only closes it.
Popup {
    id: dialog
    objectName: "whatsAppRecuDialog"
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    property var vente: ({})
    signal termine(var vente)

    readonly property color whatsApp: "#25D366"

    function openFor(sale, telephone) {
        vente = sale
        telField.text = telephone || ""
        open()
    }

    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalScrim {}
    focus: true
    closePolicy: recu.envoi ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    width: parent ? Math.min(parent.width - 32, 420) : 420
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 24

    background: Rectangle { color: AppColors.card; radius: 20; border.color: AppColors.border }

    RecuWhatsApp {
        id: recu
        onPartager: (path) => share.openFor(path, "Reçu Zelka Ridad")
        onEchec: (message) => { if (dialog.visible) Shell.showSnack(message, 4000, true) }
    }

    ShareSheet {
        id: share
        // The sending ends once the share sheet is done with the PDF.
        onClosed: {
            if (!dialog.visible)
                return
            const sale = dialog.vente
            dialog.close()
            dialog.termine(sale)
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        RowLayout {
            spacing: 10
            AppIcon { name: "chat"; size: 26; color: dialog.whatsApp }
            Label {
                objectName: "whatsAppTitle"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Envoyer le reçu ?"
                font: AppTheme.titleLarge
                color: AppColors.textPrimary
                wrapMode: Text.WordWrap
            }
        }
        Label { textFormat: Text.PlainText; text: "Numéro WhatsApp du client"; color: AppColors.textMuted }
        AppTextField {
            id: telField
            objectName: "whatsAppTel"
            Layout.fillWidth: true
            iconName: "phone"
            placeholderText: "+225 XX XX XX XX"
            inputMethodHints: Qt.ImhDialableCharactersOnly
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Le PDF du reçu sera aussi partagé"
            font: AppTheme.bodySmall
            color: AppColors.textMuted
            wrapMode: Text.WordWrap
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "whatsAppIgnorer"
                variant: "text"
                text: "Ignorer"
                enabled: !recu.envoi
                onClicked: {
                    const sale = dialog.vente
                    dialog.close()
                    dialog.termine(sale)
                }
            }
            Button {
                id: send
                objectName: "whatsAppEnvoyer"
                Accessible.name: "Envoyer"
                enabled: !recu.envoi
                implicitHeight: 44
                onClicked: recu.envoyer(dialog.vente, telField.text)
                background: Rectangle { radius: 12; color: dialog.whatsApp; opacity: send.enabled || recu.envoi ? 1 : 0.5 }
                contentItem: RowLayout {
                    spacing: 8
                    BusyIndicator { visible: recu.envoi; running: visible; implicitWidth: 18; implicitHeight: 18; Material.accent: "white" }
                    AppIcon { visible: !recu.envoi; name: "send"; size: 18; color: "white" }
                    Label { textFormat: Text.PlainText; text: "Envoyer"; color: "white"; font.bold: true }
                }
            }
        }
    }
}
