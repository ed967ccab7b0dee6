pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The document export sheet: generates a PDF when it opens, then offers to
// share the file, print it, or send a short summary over WhatsApp. Made by
// DocumentJob::showExportSheet over the screen it belongs to and shown
// again for each document of that screen; it can always be dismissed,
// also while the PDF is being made.
Item {
    id: root
    objectName: "documentExport"
    visible: false

    property DocumentJob job: null
    property string title: ""
    property string fileName: ""
    property string summary: ""

    function show(newJob, newTitle, newFileName, newSummary) {
        job = newJob
        title = newTitle
        fileName = newFileName
        summary = newSummary
        sheet.open()
        job.start()
    }

    component ExportTile: ItemDelegate {
        id: tile
        property string iconName
        property string heading
        property string subtitle
        property color tone
        Accessible.name: heading
        width: parent ? parent.width : 0
        leftPadding: 0
        rightPadding: 0
        // A plain tint while hovered or pressed: the stock ripple drew a line
        // across the middle of these taller rows.
        background: Rectangle {
            radius: 12
            color: Qt.rgba(AppColors.textPrimary.r, AppColors.textPrimary.g, AppColors.textPrimary.b,
                           tile.down ? 0.12 : tile.hovered || tile.visualFocus ? 0.06 : 0)
        }
        contentItem: RowLayout {
            spacing: 14
            Rectangle {
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                radius: 12
                color: Qt.rgba(tile.tone.r, tile.tone.g, tile.tone.b, 0.12)
                AppIcon { anchors.centerIn: parent; name: tile.iconName; color: tile.tone; size: 22 }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.heading; font.pixelSize: 14; font.bold: true; color: AppColors.textPrimary; elide: Text.ElideRight }
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.subtitle; font.pixelSize: 12; color: AppColors.textMuted; elide: Text.ElideRight }
            }
            AppIcon { name: "chevron_right"; size: 18; color: AppColors.textMuted }
        }
    }

    BottomSheet {
        id: sheet
        objectName: "documentExportSheet"

        Label {
            objectName: "exportTitle"
            textFormat: Text.PlainText
            width: parent.width
            text: root.title
            font.pixelSize: 16
            font.weight: Font.ExtraBold
            color: AppColors.textPrimary
            elide: Text.ElideRight
        }
        Label {
            objectName: "exportFileName"
            textFormat: Text.PlainText
            width: parent.width
            topPadding: -8
            text: root.fileName
            font.pixelSize: 11
            color: AppColors.textMuted
            elide: Text.ElideMiddle
        }

        Column {
            objectName: "exportLoading"
            width: parent.width
            visible: root.job !== null && root.job.loading
            spacing: 12
            topPadding: 16
            bottomPadding: 16
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: parent.visible
                Material.accent: AppColors.gold
            }
            Label {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Génération du PDF en cours…"
                font.pixelSize: 13
                color: AppColors.textMuted
            }
        }

        Column {
            objectName: "exportError"
            width: parent.width
            visible: root.job !== null && !root.job.loading && !root.job.ready
            spacing: 10
            topPadding: 12
            bottomPadding: 12
            AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "error"; size: 40; color: AppColors.error }
            Label {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Erreur : " + (root.job ? root.job.error : "")
                color: AppColors.error
            }
        }

        Column {
            width: parent.width
            visible: root.job !== null && root.job.ready
            spacing: 4
            ExportTile {
                objectName: "exportShare"
                iconName: "share"
                heading: "Partager"
                subtitle: "Email, Drive, Telegram…"
                tone: AppColors.info
                onClicked: {
                    sheet.close()
                    root.job.share(root.fileName, root.job.shareSubject !== "" ? root.job.shareSubject
                                                                               : "Zelka Ridad — " + root.title)
                }
            }
            ExportTile {
                objectName: "exportPrint"
                iconName: "print"
                heading: "Imprimer / Aperçu PDF"
                subtitle: "Imprimante locale ou PDF"
                tone: AppColors.gold
                onClicked: { sheet.close(); root.job.print("Document") }
            }
            ExportTile {
                objectName: "exportWhatsApp"
                visible: root.summary !== ""
                iconName: "chat"
                heading: "WhatsApp"
                subtitle: "Envoyer les informations clés du document"
                tone: "#25D366"
                onClicked: { sheet.close(); root.job.whatsApp(root.summary) }
            }
        }
    }

    ShareSheet { id: share }

    Connections {
        target: root.job
        function onShareReady(path, subject) { share.openFor(path, subject) }
    }
}
