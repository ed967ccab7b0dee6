pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// What the desktop offers in place of a phone's share sheet, for a file the
// app just wrote in its private document folder:
//
//   ShareSheet { id: share }
//   share.openFor(path)          // e.g. after DocumentFolder::write
//
// "Envoyer par e-mail" shows only when the desktop has a mail launcher.
BottomSheet {
    id: sheet
    objectName: "shareSheet"

    property string filePath: ""
    property string subject: ""
    readonly property string fileName: filePath.substring(filePath.lastIndexOf("/") + 1)

    title: "Partager le document"

    function openFor(path, mailSubject) {
        filePath = path
        subject = mailSubject || ""
        open()
    }

    Column {
        width: parent.width

        Label {
            objectName: "shareFileName"
            textFormat: Text.PlainText
            width: parent.width
            bottomPadding: 8
            text: sheet.fileName
            font: AppTheme.bodyMedium
            color: AppColors.gold
            elide: Text.ElideMiddle
        }

        Repeater {
            model: [{ key: "save", icon: "download", label: "Enregistrer sous…", tone: AppColors.gold, shown: true },
                    { key: "open", icon: "document", label: "Ouvrir", tone: AppColors.info, shown: true },
                    { key: "copy", icon: "copy", label: "Copier", tone: AppColors.textMuted, shown: true },
                    { key: "email", icon: "mail", label: "Envoyer par e-mail", tone: AppColors.success, shown: Documents.canEmail }]
            ItemDelegate {
                id: option
                required property var modelData
                objectName: "share_" + modelData.key
                Accessible.name: modelData.label
                width: parent.width
                visible: modelData.shown
                height: visible ? implicitHeight : 0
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
        // The sheet goes first: the dialogs and programs started below
        // should not open behind it.
        close()
        if (key === "save")
            Documents.saveAs(filePath)
        else if (key === "open")
            Documents.openFile(filePath)
        else if (key === "copy")
            Documents.copyFileLocation(filePath)
        else if (key === "email")
            Documents.email(filePath, subject)
    }
}
