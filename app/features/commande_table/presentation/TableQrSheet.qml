import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One table's menu link: its QR code, the link to copy, WhatsApp, and the
// table's A5 poster for the share sheet.
BottomSheet {
    id: sheet
    objectName: "tableQrSheet"
    maxHeightRatio: 1

    property var table: ({})
    property string espaceNom: ""
    readonly property string url: table.menuUrl || ""

    function openFor(record) {
        table = record
        open()
    }

    MenuPosterMaker {
        id: maker
        // A poster finished after the sheet was closed is not pushed on the user.
        onReady: (path) => { if (sheet.visible) share.openFor(path, "Menu — Table " + sheet.table.numero) }
        onFailed: (text) => { if (sheet.visible) Shell.showSnack("Erreur : " + text, 4000, true) }
    }

    ShareSheet { id: share }

    Label {
        objectName: "tableQrTitre"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: "Menu — Table " + (sheet.table.numero || "")
        font.family: AppTheme.titleMedium.family
        font.pixelSize: AppTheme.titleMedium.pixelSize
        font.bold: true
        color: AppColors.textPrimary
    }
    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: "Le client scanne ce QR (ou ouvre le lien) pour voir le menu et commander."
        font: AppTheme.bodyMedium
        color: AppColors.textMuted
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 214
        height: 214
        radius: 12
        color: "white"
        QrImage { anchors.centerIn: parent; visible: sheet.url !== ""; text: sheet.url; size: 190 }
    }
    RowLayout {
        width: parent.width
        Label {
            objectName: "tableQrLien"
            Layout.fillWidth: true
            text: sheet.url
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: AppColors.textPrimary
        }
        AppIconButton {
            objectName: "tableQrCopier"
            iconName: "copy"
            toolTip: "Copier"
            onClicked: { Documents.copyText(sheet.url); Shell.showSnack("Lien copié", 4000, false) }
        }
    }
    Row {
        width: parent.width
        spacing: 12
        AppButton {
            objectName: "tableQrPartager"
            width: (parent.width - parent.spacing) / 2
            variant: "outlined"
            iconName: "share"
            text: "Partager"
            onClicked: Documents.openUrl(Documents.whatsAppUrl("", "Voici notre menu (Table " + sheet.table.numero
                                                                  + "). Commandez en ligne : " + sheet.url), false)
        }
        AppButton {
            objectName: "tableQrTelecharger"
            width: (parent.width - parent.spacing) / 2
            iconName: "download"
            text: "Télécharger le QR"
            busy: maker.busy
            onClicked: maker.make(sheet.url, sheet.espaceNom, String(sheet.table.numero))
        }
    }
}
