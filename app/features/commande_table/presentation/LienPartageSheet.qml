import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The desktop's share sheet for a prepared text (a tracking or courier
// link): the text itself, to copy, to send over WhatsApp or by e-mail.
BottomSheet {
    id: sheet
    objectName: "lienPartageSheet"
    title: "Partager le lien"

    property string texte: ""

    function openFor(text) {
        texte = text
        open()
    }

    TextEdit {
        objectName: "lienPartageTexte"
        width: parent.width
        text: sheet.texte
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        // Words wrap whole; only the link, longer than a line, breaks anywhere.
        wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
        font: AppTheme.bodyMedium
        color: AppColors.textPrimary
        selectionColor: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.3)
    }

    Column {
        width: parent.width
        Repeater {
            model: [{ key: "whatsapp", icon: "phone", label: "Envoyer sur WhatsApp", tone: AppColors.success },
                    { key: "mail", icon: "mail", label: "Envoyer par e-mail", tone: AppColors.info },
                    { key: "copy", icon: "copy", label: "Copier", tone: AppColors.textMuted }]
            ItemDelegate {
                id: option
                required property var modelData
                objectName: "lienPartage_" + modelData.key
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
        close()
        if (key === "whatsapp")
            Documents.openWhatsApp(Documents.whatsAppUrl("", texte))
        else if (key === "mail")
            Documents.openUrl("mailto:?body=" + encodeURIComponent(texte), false)
        else if (key === "copy") {
            Documents.copyText(texte)
            Shell.showSnack("Lien copié", 4000, false)
        }
    }
}
