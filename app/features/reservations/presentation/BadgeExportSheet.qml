pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Makes a badge PDF (one badge or a whole list) and offers to share it as a
// file or print it. Each opening generates anew; a document finished after
// the sheet closed is dropped. Sharing and printing start once the sheet
// has closed; their failures are told for as long as the screen that owns
// this sheet is shown, not only while the sheet is.
//
//   BadgeExportSheet { id: exportSheet }
//   exportSheet.openFor(BadgePdfGenerator.single(badge, record), BadgesUi.singleFileName(badge))
BottomSheet {
    id: sheet
    objectName: "badgeExportSheet"

    property string fileName: ""

    title: "Exporter les badges"

    function openFor(job, name) {
        fileName = name
        open()
        exporter.generate(job)
    }

    // What a tile asked for, run once the sheet is gone.
    property string pendingAction: ""

    onClosed: {
        const action = pendingAction
        pendingAction = ""
        if (action === "share")
            exporter.share(fileName)
        else if (action === "print")
            exporter.print(fileName)
        exporter.discard()
    }

    PdfExport {
        id: exporter
        // Parented to the sheet, which lives as long as its screen: a
        // failure after the sheet closed still reaches a screen on view.
        onShareReady: (path) => share.openFor(path, "Badges QR — Zelka Ridad")
        onFailed: (text) => Shell.showSnack(text, 4000, true)
    }

    ShareSheet { id: share }

    function run(action) {
        // The sheet goes first: the print dialog and the share sheet
        // should not open behind it.
        pendingAction = action
        close()
    }

    Label {
        objectName: "badgeExportFileName"
        textFormat: Text.PlainText
        width: parent.width
        topPadding: -8
        text: sheet.fileName
        font: AppTheme.bodySmall
        color: AppColors.textMuted
        elide: Text.ElideMiddle
    }

    LoadingState {
        objectName: "badgeExportLoading"
        width: parent.width
        visible: exporter.loading
        caption: "Génération du PDF en cours…"
    }

    ColumnLayout {
        objectName: "badgeExportError"
        width: parent.width
        visible: !exporter.loading && exporter.error !== ""
        spacing: 8
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "error"; size: 36; color: AppColors.error }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Erreur : " + exporter.error
            color: AppColors.error
        }
    }

    Column {
        width: parent.width
        visible: exporter.ready
        spacing: 10

        Repeater {
            model: [{ key: "share", icon: "share", title: "Partager", subtitle: "WhatsApp, Email, Drive…", tone: "info" },
                    { key: "print", icon: "print", title: "Imprimer", subtitle: "Imprimante locale ou aperçu PDF", tone: "gold" }]
            ItemDelegate {
                id: tile
                required property var modelData
                readonly property color colour: AppColors[modelData.tone]
                objectName: "badgeExport_" + modelData.key
                Accessible.name: modelData.title
                width: parent.width
                padding: 12
                onClicked: sheet.run(modelData.key)
                background: Rectangle {
                    radius: 14
                    color: tile.down || tile.hovered ? Qt.rgba(tile.colour.r, tile.colour.g, tile.colour.b, 0.06) : AppColors.surface
                    border.color: AppColors.border
                }
                contentItem: RowLayout {
                    spacing: 14
                    Rectangle {
                        Layout.preferredWidth: 44
                        Layout.preferredHeight: 44
                        radius: 12
                        color: Qt.rgba(tile.colour.r, tile.colour.g, tile.colour.b, 0.12)
                        AppIcon { anchors.centerIn: parent; name: tile.modelData.icon; size: 22; color: tile.colour }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { textFormat: Text.PlainText; text: tile.modelData.title; font.pixelSize: 15; font.bold: true; color: AppColors.textPrimary }
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.modelData.subtitle; font: AppTheme.bodySmall; color: AppColors.textMuted; elide: Text.ElideRight }
                    }
                    AppIcon { name: "chevron_right"; size: 20; color: AppColors.textMuted }
                }
            }
        }

        RowLayout {
            width: parent.width
            spacing: 8
            AppIcon { Layout.alignment: Qt.AlignTop; name: "info"; size: 16; color: AppColors.textMuted }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Pour WhatsApp : « Partager » puis sélectionner WhatsApp dans la liste."
                font: AppTheme.bodySmall
                color: AppColors.textMuted
            }
        }
    }
}
