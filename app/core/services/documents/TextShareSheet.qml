pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// What the desktop offers in place of a phone's share sheet, for a text
// (a message with its link):
//
//   TextShareSheet { id: share }
//   share.openFor(text)
//
// WhatsApp without a recipient, a mail draft, or the clipboard.
BottomSheet {
    id: sheet
    objectName: "textShareSheet"

    property string text: ""

    title: "Partager"

    function openFor(message) {
        text = message
        open()
    }

    Label {
        objectName: "textShareMessage"
        textFormat: Text.PlainText
        width: parent.width
        bottomPadding: 8
        wrapMode: Text.WordWrap
        text: sheet.text
        font: AppTheme.bodyMedium
        color: AppColors.textMuted
    }

    Column {
        width: parent.width

        Repeater {
            model: [{ key: "whatsapp", icon: "phone", label: "Envoyer sur WhatsApp", tone: AppColors.success },
                    { key: "mail", icon: "share", label: "Envoyer par e-mail", tone: AppColors.info },
                    { key: "copy", icon: "copy", label: "Copier le texte", tone: AppColors.textMuted }]
            ItemDelegate {
                id: option
                required property var modelData
                objectName: "textShare_" + modelData.key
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
            Documents.openWhatsApp(Documents.whatsAppUrl("", text))
        else if (key === "mail")
            Documents.openUrl("mailto:?body=" + encodeURIComponent(text), false)
        else if (key === "copy") {
            Documents.copyText(text)
            Shell.showSnack("Texte copié ✓", 4000, false)
        }
    }
}
