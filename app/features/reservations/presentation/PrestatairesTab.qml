pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The reservation's service providers, kept on this device: their quotes
// and payments summed, the add sheet, one provider's sheet (QR code,
// WhatsApp, badge, payment, rating) and, once the event is over, the
// rating of those not rated yet. Read the first time the tab is opened.
Item {
    id: tab
    property string reservationId: ""
    property var record: ({})
    property bool opened: false
    readonly property bool termine: EventDayUi.isTermine(record)

    onVisibleChanged: if (visible) opened = true
    Component.onCompleted: if (visible) opened = true

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }
    function unrated() { return providers.items.filter((p) => !p.rated) }

    EventDayTabModel {
        id: providers
        kind: "prestataires"
        reservationId: tab.opened ? tab.reservationId : ""
    }

    AddPrestataireSheet {
        id: addSheet
        onSubmitted: (f) => providers.addPrestataire(f.nom, f.type, f.telephone, f.email, f.montant, f.arrivee,
                                                     f.statut, f.notes)
    }
    PrestataireDetailSheet {
        id: detailSheet
        reservation: tab.record
        termine: tab.termine
        onMarkPaidRequested: (id) => { close(); providers.markPaid(id) }
        onRateRequested: (id, note, commentaire) => providers.rate(id, note, commentaire)
        onDeleteRequested: (id) => { close(); providers.remove(id) }
        onBadgeRequested: (view) => {
            close()
            exportSheet.openFor(BadgePdfGenerator.single(EventDayUi.providerBadge(view), tab.record),
                                EventDayUi.providerBadgeFileName(view.nom))
        }
    }
    NotationGlobaleSheet {
        id: notationSheet
        onValidated: (notes) => providers.rateAll(notes)
    }
    BadgeExportSheet { id: exportSheet }

    LoadingState {
        objectName: "prestatairesLoading"
        anchors.centerIn: parent
        visible: providers.state === "loading" && providers.items.length === 0
    }
    Label {
        objectName: "prestatairesError"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: parent.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        visible: providers.state === "error"
        text: "Erreur : " + providers.error
        color: AppColors.error
    }

    Flickable {
        id: flick
        objectName: "prestatairesTab"
        anchors.fill: parent
        visible: providers.state === "list"
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 16
            width: flick.width - 2 * x
            spacing: 12

            Rectangle {
                objectName: "notationBanner"
                Layout.fillWidth: true
                visible: tab.termine && (providers.figures.unrated ?? 0) > 0
                implicitHeight: banner.implicitHeight + 24
                radius: 14
                color: tab.tint(AppColors.warning, 0.10)
                border.color: tab.tint(AppColors.warning, 0.35)
                RowLayout {
                    id: banner
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                    spacing: 10
                    AppIcon { name: "star"; size: 22; color: AppColors.warning }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { textFormat: Text.PlainText; text: "Événement terminé"; font.bold: true; color: AppColors.warning }
                        Label {
                            objectName: "notationCount"
                            textFormat: Text.PlainText
                            text: (providers.figures.unrated ?? 0) + " prestataire(s) à noter"
                            font: AppTheme.bodySmall
                            color: AppColors.textMuted
                        }
                    }
                    AppButton {
                        objectName: "notationOpen"
                        Layout.preferredWidth: 96
                        variant: "text"
                        tone: AppColors.warning
                        text: "Noter"
                        onClicked: {
                            const list = tab.unrated()
                            if (list.length > 0)
                                notationSheet.openFor(list)
                        }
                    }
                }
            }

            AppButton {
                objectName: "prestataireAdd"
                Layout.fillWidth: true
                variant: "outlined"
                iconName: "add"
                text: "Ajouter un prestataire"
                onClicked: addSheet.openFor()
            }

            ColumnLayout {
                objectName: "prestatairesEmpty"
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: providers.items.length === 0
                spacing: 8
                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "handshake"; size: 48; color: AppColors.textMuted }
                Label {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: "Aucun prestataire assigné"
                    font: AppTheme.titleMedium
                    color: AppColors.textPrimary
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "Ajoutez vos prestataires pour suivre devis et présence."
                    font: AppTheme.bodySmall
                    color: AppColors.textMuted
                }
            }

            // The rows are made anew when the list changes: a Column holds them,
            // not the layout, which when resized before the next frame (a tab
            // switch, the window) would still lay out the rows removed.
            Column {
                id: providerList
                Layout.fillWidth: true
                visible: providerListRepeater.count > 0
                spacing: column.spacing
                Repeater {
                    id: providerListRepeater
                    model: providers.items
                    delegate: ItemDelegate {
                        id: card
                        required property var modelData
                        required property int index
                        readonly property color typeColour: modelData.typeColor
                        readonly property color statutColour: AppColors[modelData.statutTone]
                        objectName: "prestataireCard_" + index
                        Accessible.name: modelData.nom
                        width: providerList.width
                        padding: 12
                        onClicked: detailSheet.openFor(modelData)
                        background: Rectangle { radius: 14; color: AppColors.card; border.color: AppColors.border }
                        contentItem: RowLayout {
                            spacing: 12
                            Rectangle {
                                Layout.preferredWidth: 42
                                Layout.preferredHeight: 42
                                radius: 12
                                color: tab.tint(card.typeColour, 0.12)
                                AppIcon { anchors.centerIn: parent; name: card.modelData.typeIcon; size: 22; color: card.typeColour }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Label {
                                        objectName: "prestataireName_" + card.index
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        text: card.modelData.nom
                                        font.pixelSize: 14
                                        font.bold: true
                                        color: AppColors.textPrimary
                                        elide: Text.ElideRight
                                    }
                                    StarRow { visible: card.modelData.rated; value: card.modelData.note; size: 12 }
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Rectangle {
                                        implicitWidth: typeLabel.implicitWidth + 14
                                        implicitHeight: typeLabel.implicitHeight + 4
                                        radius: height / 2
                                        color: tab.tint(card.typeColour, 0.1)
                                        Label {
                                            id: typeLabel
                                            textFormat: Text.PlainText
                                            anchors.centerIn: parent
                                            text: card.modelData.typeLabel
                                            font.pixelSize: 11
                                            font.bold: true
                                            color: card.typeColour
                                        }
                                    }
                                    AppIcon { name: card.modelData.statutIcon; size: 14; color: card.statutColour }
                                    Label {
                                        objectName: "prestataireStatut_" + card.index
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        text: card.modelData.statutLabel
                                        font: AppTheme.bodySmall
                                        color: card.statutColour
                                        elide: Text.ElideRight
                                    }
                                }
                                Label {
                                    objectName: "prestataireMontant_" + card.index
                                    textFormat: Text.PlainText
                                    visible: card.modelData.montant !== ""
                                    text: card.modelData.montant
                                    font.pixelSize: 13
                                    font.bold: true
                                    color: AppColors.textPrimary
                                }
                            }
                            AppIcon { name: "chevron_right"; size: 20; color: AppColors.textMuted }
                        }
                    }
                }
            }

            AppCard {
                objectName: "prestatairesResume"
                Layout.fillWidth: true
                visible: providers.items.length > 0 && providers.figures.hasDevis === true
                ColumnLayout {
                    width: parent.width
                    spacing: 8
                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Résumé financier prestataires"; font.bold: true; color: AppColors.gold; wrapMode: Text.Wrap }
                    FigureRow {
                        label: "Total devis"
                        amountName: "resume_totalDevis"
                        amount: providers.figures.totalDevis ?? ""
                    }
                    FigureRow {
                        label: "Total payé (soldés)"
                        amountName: "resume_totalPaye"
                        amount: providers.figures.totalPaye ?? ""
                        amountColor: AppColors.success
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }
                    FigureRow {
                        label: "Reste à payer"
                        strong: true
                        amountName: "resume_reste"
                        amount: providers.figures.reste ?? ""
                        amountColor: providers.figures.resteDu ? AppColors.error : AppColors.success
                    }
                }
            }
        }
    }

    // One line of the summary: its label on the left, wrapping if it must,
    // its amount whole on the right. Anchored rather than a row layout: a
    // row layout inside the card kept an amount at the width it had before
    // it grew, past the card's edge.
    component FigureRow: Item {
        id: figure
        property string label
        property string amount
        property string amountName
        property color amountColor: AppColors.textPrimary
        property bool strong: false
        Layout.fillWidth: true
        implicitHeight: Math.max(figureLabel.implicitHeight, figureAmount.implicitHeight)
        Label {
            id: figureLabel
            textFormat: Text.PlainText
            anchors { left: parent.left; right: figureAmount.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            text: figure.label
            font.bold: figure.strong
            color: figure.strong ? AppColors.textPrimary : AppColors.textMuted
            wrapMode: Text.Wrap
        }
        Label {
            id: figureAmount
            objectName: figure.amountName
            textFormat: Text.PlainText
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            text: figure.amount
            font.bold: figure.strong
            color: figure.amountColor
        }
    }
}
