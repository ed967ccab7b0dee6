pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// One quote: its status, the event, the client, the lines and totals, and
// what moves it on: the PDF, the client's signature, the conversion into
// a reservation, a status, an edit, its removal.
PageScaffold {
    id: page
    objectName: "devisDetailScreen"
    title: detail.found ? detail.vue.reference : ""

    property string devisId: ""
    readonly property var vue: detail.vue

    DevisDetailModel {
        id: detail
        devisId: page.devisId
        onSupprime: Navigator.pop()
    }

    // The owner's name, asked at each document: the provider on the quote,
    // the lessor on the contract.
    LessorNameRequest {
        id: ownerForPdf
        onReady: (nom) => {
            ReservationPdfGenerator.showExportSheet(page, detail.pdf(nom), detail.pdfTitle(), detail.pdfFileName(),
                                                    detail.reservationMap())
            detail.marquerEnvoye()
        }
    }
    LessorNameRequest {
        id: ownerForSignature
        onReady: (nom) => Navigator.push("SignatureScreen", {
            reservationMap: detail.reservationMap(), nom: nom, exportHost: page,
            signedAction: (png) => detail.enregistrerSignature(png) })
    }
    LessorNameRequest {
        id: ownerForContract
        onReady: (nom) => {
            const job = detail.contratSigne(nom)
            if (job)
                ReservationPdfGenerator.showExportSheet(page, job, "Contrat signé",
                                                        ReservationPdfGenerator.fileName("contrat_", detail.reservationMap()),
                                                        detail.reservationMap())
        }
    }

    ConfirmDialog {
        id: confirmDelete
        objectName: "devisDeleteDialog"
        title: "Supprimer le devis ?"
        message: "Cette action est irréversible."
        confirmText: "Supprimer"
        destructive: true
        onAnswered: (yes) => { if (yes) detail.supprimer() }
    }

    Row {
        parent: page
        x: page.width - width - 12
        y: 8
        z: 2
        spacing: 4
        visible: detail.found
        AppIconButton {
            objectName: "devisEditButton"
            visible: !page.vue.converti
            iconName: "edit"
            iconColor: AppColors.textPrimary
            toolTip: "Modifier"
            onClicked: Navigator.push("DevisFormScreen", { devisId: page.devisId })
        }
        AppIconButton {
            objectName: "devisDeleteButton"
            iconName: "delete"
            iconColor: AppColors.error
            toolTip: "Supprimer"
            onClicked: confirmDelete.open()
        }
    }

    Label {
        objectName: "devisIntrouvable"
        anchors.centerIn: parent
        visible: !detail.found
        textFormat: Text.PlainText
        text: "Devis introuvable"
        color: AppColors.textMuted
    }

    component Card: Rectangle {
        default property alias content: inner.data
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 28
        radius: 12
        color: AppColors.card
        border.color: AppColors.border
        ColumnLayout {
            id: inner
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
            spacing: 8
        }
    }
    component TotalRow: RowLayout {
        property string label
        property string value
        property bool highlighted: false
        Layout.fillWidth: true
        Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: parent.label
                font.pixelSize: parent.highlighted ? 15 : 13; font.bold: parent.highlighted
                color: parent.highlighted ? AppColors.gold : AppColors.textMuted }
        Label { textFormat: Text.PlainText; text: parent.value; font.pixelSize: parent.highlighted ? 16 : 13
                font.weight: Font.ExtraBold; color: parent.highlighted ? AppColors.gold : AppColors.textPrimary }
    }
    component ActionButton: AbstractButton {
        id: action
        property string label
        property string iconName
        property color tone: AppColors.gold
        property bool running: false
        Accessible.name: label
        Layout.fillWidth: true
        implicitHeight: 52
        enabled: !running
        background: Rectangle {
            radius: 12
            color: Qt.rgba(action.tone.r, action.tone.g, action.tone.b, action.down ? 0.18 : 0.10)
            border.color: Qt.rgba(action.tone.r, action.tone.g, action.tone.b, 0.35)
        }
        contentItem: RowLayout {
            spacing: 12
            AppIcon { Layout.leftMargin: 14; name: action.iconName; size: 22; color: action.tone }
            Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: action.label; font.pixelSize: 14
                    font.bold: true; color: action.tone; elide: Text.ElideRight }
            BusyIndicator { visible: action.running; running: visible; Layout.preferredWidth: 16; Layout.preferredHeight: 16
                            Layout.rightMargin: 14; Material.accent: action.tone }
            AppIcon { visible: !action.running; Layout.rightMargin: 14; name: "chevron_right"; size: 18; color: action.tone }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: detail.found
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Math.max(16, Responsive.hPad(flick.width), (flick.width - width) / 2)
            y: 16
            width: Math.min(flick.width - 2 * Math.max(16, Responsive.hPad(flick.width)), 760)
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                Rectangle {
                    readonly property color tone: AppColors[page.vue.couleur || "textMuted"]
                    implicitWidth: badge.implicitWidth + 20
                    implicitHeight: badge.implicitHeight + 10
                    radius: 8
                    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
                    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.4)
                    Label { id: badge; objectName: "devisStatutBadge"; anchors.centerIn: parent; textFormat: Text.PlainText
                            text: page.vue.statutLabel || ""; font.pixelSize: 12; font.bold: true; color: parent.tone }
                }
                Item { Layout.fillWidth: true }
                Label { objectName: "devisValidite"; textFormat: Text.PlainText; text: page.vue.validite || ""
                        font.pixelSize: 11; color: AppColors.textMuted }
            }
            ColumnLayout {
                spacing: 2
                Label { objectName: "devisTitre"; Layout.fillWidth: true; textFormat: Text.PlainText; text: page.vue.titre || ""
                        font.pixelSize: 20; font.weight: Font.ExtraBold; color: AppColors.textPrimary; wrapMode: Text.Wrap }
                Label { textFormat: Text.PlainText; text: page.vue.type || ""; font.pixelSize: 13; color: AppColors.textMuted }
            }

            Card {
                Repeater {
                    model: page.vue.infos || []
                    delegate: RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 8
                        AppIcon { name: parent.modelData.icon; size: 16; color: AppColors.textMuted }
                        Label { textFormat: Text.PlainText; text: parent.modelData.label; font.pixelSize: 13; color: AppColors.textMuted }
                        Label { Layout.fillWidth: true; horizontalAlignment: Text.AlignRight; textFormat: Text.PlainText
                                text: parent.modelData.value; font.pixelSize: 13; font.weight: Font.DemiBold
                                color: AppColors.textPrimary; elide: Text.ElideRight }
                    }
                }
            }

            Label { textFormat: Text.PlainText; text: "PRESTATIONS"; font.pixelSize: 12; font.bold: true
                    font.letterSpacing: 0.5; color: AppColors.textMuted }
            Card {
                objectName: "devisLignes"
                Repeater {
                    model: page.vue.lignes || []
                    delegate: Item {
                        id: ligne
                        required property var modelData
                        required property int index
                        objectName: "devisLigne_" + index
                        Layout.fillWidth: true
                        implicitHeight: Math.max(ligneLabel.implicitHeight, ligneMontant.implicitHeight)
                        Label {
                            id: ligneLabel
                            anchors { left: parent.left; right: ligneMontant.left; rightMargin: 12; top: parent.top }
                            textFormat: Text.PlainText
                            text: ligne.modelData.label
                            font.pixelSize: 13
                            color: AppColors.textPrimary
                            wrapMode: Text.Wrap
                        }
                        Label {
                            id: ligneMontant
                            anchors { right: parent.right; top: parent.top }
                            textFormat: Text.PlainText
                            text: ligne.modelData.montant
                            font.pixelSize: 13
                            color: AppColors.textPrimary
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }
                TotalRow { objectName: "devisTotal"; label: "Montant total"; value: page.vue.total || "" }
                TotalRow { objectName: "devisAcompte"; label: page.vue.acompteLabel || ""; value: page.vue.acompte || "" }
                TotalRow { objectName: "devisSolde"; label: "Solde"; value: page.vue.solde || ""; highlighted: true }
                // The deposit is said paid, on the contract and the reservation, only once recorded here.
                RowLayout {
                    Layout.fillWidth: true
                    AppCheckBox {
                        objectName: "acompteEncaisseBox"
                        Accessible.name: "Acompte reçu"
                        checked: page.vue.acompteEncaisse === true
                        Material.accent: AppColors.success
                        onClicked: detail.basculerAcompte()
                    }
                    Label { Layout.fillWidth: true; Layout.alignment: Qt.AlignVCenter; textFormat: Text.PlainText
                            text: "Acompte reçu"; font.pixelSize: 13; color: AppColors.textMuted; wrapMode: Text.Wrap }
                }
            }

            ActionButton {
                objectName: "exportDevisButton"
                label: "Envoyer le devis (PDF)"
                iconName: "document"
                running: detail.converting
                onClicked: ownerForPdf.fetch()
            }
            ActionButton {
                objectName: "contratButton"
                visible: !page.vue.converti
                label: page.vue.signe ? "Voir le contrat signé" : "Faire signer le contrat"
                iconName: page.vue.signe ? "check_circle" : "edit"
                tone: AppColors.success
                running: detail.converting
                onClicked: page.vue.signe ? (page.vue.aSignature ? ownerForContract.fetch() : undefined)
                                          : ownerForSignature.fetch()
            }
            ActionButton {
                objectName: "convertirButton"
                visible: !page.vue.converti
                label: "Convertir en réservation"
                iconName: "calendar_check"
                tone: AppColors.info
                running: detail.converting
                onClicked: detail.convertir()
            }
            AbstractButton {
                id: statutButton
                objectName: "statutMenuButton"
                Accessible.name: "Changer le statut"
                Layout.fillWidth: true
                implicitHeight: 50
                onClicked: statutMenu.popup(statutButton, 0, statutButton.height)
                background: Rectangle { radius: 12; color: "transparent"; border.color: AppColors.border }
                contentItem: Label { textFormat: Text.PlainText; text: "Changer le statut"; horizontalAlignment: Text.AlignHCenter
                                     verticalAlignment: Text.AlignVCenter; font.weight: Font.DemiBold; color: AppColors.textMuted }
                AppMenu {
                    id: statutMenu
                    Repeater {
                        model: [["brouillon", "Brouillon"], ["envoye", "Envoyé"], ["refuse", "Refusé"]]
                        delegate: AppMenuItem {
                            required property var modelData
                            objectName: "marquer_" + modelData[0]
                            text: "Marquer : " + modelData[1]
                            onTriggered: detail.marquer(modelData[0])
                        }
                    }
                }
            }
        }
    }
}
