pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// How a booking link reaches customers: WhatsApp, a mail draft, the QR code
// and its poster, or the bare address on the clipboard.
//
//   BookingLinkShareSheet { id: shareSheet }
//   shareSheet.openFor(record)
BottomSheet {
    id: sheet
    objectName: "bookingShareSheet"

    property var record: ({})
    // Fixed when the sheet opens: the rows send exactly what was prepared.
    property string message: ""
    property string whatsAppUrl: ""
    property string mailUrl: ""
    readonly property string url: BookingShareUi.linkUrl(record)

    // Declared inside the sheet's content so that it finds the window.
    BookingQrSheet { id: qrSheet }

    function openFor(link) {
        record = link || {}
        message = BookingShareUi.message(record)
        whatsAppUrl = BookingShareUi.whatsAppUrl(record)
        mailUrl = BookingShareUi.mailUrl(record)
        open()
    }

    TextEdit {
        objectName: "shareLinkUrl"
        width: parent.width
        text: sheet.url
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        font: AppTheme.bodyMedium
        color: AppColors.gold
        selectionColor: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.3)
    }

    Column {
        width: parent.width

        Repeater {
            model: [{ key: "whatsapp", icon: "phone", label: "Envoyer sur WhatsApp", tone: AppColors.success },
                    { key: "mail", icon: "share", label: "Partager (mail, SMS…)", tone: AppColors.info },
                    { key: "qr", icon: "qr_code", label: "Afficher / imprimer le QR", tone: AppColors.gold },
                    { key: "copy", icon: "copy", label: "Copier le lien", tone: AppColors.textMuted }]
            ItemDelegate {
                id: option
                required property var modelData
                objectName: "shareLink_" + modelData.key
                Accessible.name: modelData.label
                width: parent.width
                contentItem: RowLayout {
                    spacing: 16
                    AppIcon { name: option.modelData.icon; color: option.modelData.tone; size: 22 }
                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: option.modelData.label; font: AppTheme.bodyLarge; color: AppColors.textPrimary }
                }
                onClicked: sheet.run(option.modelData.key)
            }
        }
    }

    function run(key) {
        // The sheet goes first: what opens next should not sit behind it.
        close()
        if (key === "whatsapp")
            Documents.openWhatsApp(whatsAppUrl)
        else if (key === "mail")
            Documents.openUrl(mailUrl, false)
        else if (key === "qr")
            qrSheet.openFor(url, BookingShareUi.spaceName(record))
        else if (key === "copy") {
            Documents.copyText(url)
            Shell.showSnack("Lien copié ✓", 4000, false)
        }
    }
}
