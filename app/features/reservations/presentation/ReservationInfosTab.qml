pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The reservation as the back end gave it: event, client, space, money;
// the buttons that move it to another status (no confirmation, one change
// at a time); the documents; the staff invitation over WhatsApp. A change
// asks the page to reload, which rebuilds this tab with the new record.
Item {
    id: tab
    property var record: ({})
    readonly property var view: ReservationsUi.infos(record)
    // A creation still in the offline queue has nothing on the back end to act on.
    readonly property bool actionable: record._pending !== true
    signal reload()

    // The contract and the signature page name the signed-in user as the
    // lessor; each tile asks once at a time.
    LessorNameRequest {
        id: contratLessor
        onReady: (nom) => tab.showDocument(ReservationPdfGenerator.contrat(tab.record, nom),
                                           "Contrat de location", "contrat_")
    }

    function showDocument(job, title, filePrefix) {
        ReservationPdfGenerator.showExportSheet(tab, job, title, ReservationPdfGenerator.fileName(filePrefix, record), record)
    }

    ReservationStatusChanger {
        id: changer
        onFailed: (text) => Shell.showSnack("Erreur : " + text, 4000, true)
    }

    component SectionHeading: Label {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        Layout.topMargin: 14
        font.pixelSize: 12
        font.bold: true
        font.letterSpacing: 1
        color: AppColors.gold
    }
    component InfoRow: RowLayout {
        id: infoRow
        property string label
        property string value
        property bool highlight: false
        Layout.fillWidth: true
        spacing: 12
        Label {
            textFormat: Text.PlainText
            Layout.preferredWidth: 110
            Layout.alignment: Qt.AlignTop
            text: infoRow.label
            font: AppTheme.bodyMedium
            color: AppColors.textMuted
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: infoRow.value
            wrapMode: Text.Wrap
            font.pixelSize: 14
            font.bold: infoRow.highlight
            color: infoRow.highlight ? AppColors.gold : AppColors.textPrimary
        }
    }
    component DocTile: AbstractButton {
        id: docTile
        property string iconName
        property string title
        property string subtitle
        property color tone: AppColors.gold
        property string trailingIcon: "document"
        property bool loading: false
        Accessible.name: title
        Layout.fillWidth: true
        implicitHeight: 64
        enabled: !loading
        background: Rectangle {
            radius: 12
            color: docTile.down ? Qt.rgba(docTile.tone.r, docTile.tone.g, docTile.tone.b, 0.08) : AppColors.card
            border.color: AppColors.border
        }
        contentItem: RowLayout {
            spacing: 12
            Rectangle {
                Layout.leftMargin: 12
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 10
                color: Qt.rgba(docTile.tone.r, docTile.tone.g, docTile.tone.b, 0.14)
                AppIcon { anchors.centerIn: parent; visible: !docTile.loading; name: docTile.iconName; color: docTile.tone; size: 20 }
                BusyIndicator { anchors.centerIn: parent; visible: docTile.loading; running: visible; width: 24; height: 24; Material.accent: docTile.tone }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: docTile.title; font.pixelSize: 14; font.bold: true; color: AppColors.textPrimary; elide: Text.ElideRight }
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: docTile.subtitle; font: AppTheme.bodySmall; color: AppColors.textMuted; elide: Text.ElideRight }
            }
            AppIcon { Layout.rightMargin: 14; name: docTile.trailingIcon; size: 18; color: AppColors.textMuted }
        }
    }

    // Opens the signature page once the lessor's name is known; the signed
    // contract's sheet then opens over this tab.
    component SignatureScreenLauncher: DocTile {
        id: launcher
        property var reservationMap: ({})
        property Item exportHost: null
        iconName: "edit"
        title: "Faire signer le contrat"
        subtitle: "Signature tactile + PDF signé"
        tone: "#8B5CF6"
        trailingIcon: "edit"
        loading: lessor.busy
        onClicked: lessor.fetch()
        LessorNameRequest {
            id: lessor
            onReady: (nom) => Navigator.push("SignatureScreen", { reservationMap: launcher.reservationMap, nom: nom,
                                                                  exportHost: launcher.exportHost })
        }
    }

    Flickable {
        id: flick
        objectName: "infosTab"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        // Always draggable, so a pull reloads even when the content is short.
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 8
            width: flick.width - 2 * x
            spacing: 8

            // The sections are made anew with each record: a Column holds
            // them, not the layout, which when resized before the next frame
            // (a tab switch, the window) would still lay out those removed.
            Column {
                id: sections
                Layout.fillWidth: true
                visible: sectionRepeater.count > 0
                spacing: column.spacing
                Repeater {
                    id: sectionRepeater
                    model: tab.view.sections
                    delegate: ColumnLayout {
                        id: section
                        required property var modelData
                        width: sections.width
                        spacing: 8
                        SectionHeading { text: section.modelData.title }
                        Repeater {
                            model: section.modelData.rows
                            delegate: InfoRow {
                                required property var modelData
                                label: modelData.label
                                value: modelData.value
                                highlight: modelData.highlight
                            }
                        }
                    }
                }
            }

            SectionHeading { text: "Statut" }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: tab.view.statutButtons
                    delegate: AppButton {
                        required property var modelData
                        objectName: "statut_" + modelData.statut
                        variant: "outlined"
                        text: modelData.label
                        enabled: tab.actionable && !changer.busy
                        onClicked: changer.change(tab.record.id, modelData.statut)
                    }
                }
            }

            SectionHeading { text: "Documents" }
            DocTile {
                objectName: "contratTile"
                iconName: "document"
                title: "Contrat de location"
                subtitle: "Générer le contrat PDF A4"
                trailingIcon: "document"
                loading: contratLessor.busy
                onClicked: contratLessor.fetch()
            }
            DocTile {
                objectName: "factureTile"
                iconName: "receipt"
                title: "Facture"
                subtitle: "Générer la facture PDF A4"
                tone: AppColors.info
                trailingIcon: "document"
                onClicked: tab.showDocument(ReservationPdfGenerator.facture(tab.record), "Facture", "facture_")
            }
            SignatureScreenLauncher { objectName: "signatureTile"; reservationMap: tab.record; exportHost: tab }

            SectionHeading { text: "Personnel" }
            DocTile {
                objectName: "inviteStaffTile"
                iconName: "group"
                title: "Inviter du personnel"
                subtitle: "Envoyer les identifiants provisoires via WhatsApp"
                tone: "#25D366"
                trailingIcon: "share"
                enabled: tab.actionable
                onClicked: ReservationsUi.inviteStaff(tab.record)
            }
        }
    }

    // A pull asks the page to reload; the indicator goes at once, the new
    // record rebuilding the tab whenever it comes.
    PullToRefresh {
        objectName: "infosPull"
        anchors.fill: flick
        flickable: flick
        onRefresh: {
            refreshing = false
            tab.reload()
        }
    }
}
