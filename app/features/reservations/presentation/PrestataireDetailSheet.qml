pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One provider: their QR code and details, and what can be done about
// them (call, WhatsApp, badge PDF, paid in full, rating once the event is
// over, deletion after a confirmation). It writes nothing itself: each
// change is asked of the tab.
BottomSheet {
    id: sheet
    objectName: "prestataireDetailSheet"
    property var prestataire: ({})
    property var reservation: ({})
    property bool termine: false
    readonly property color typeColour: prestataire.typeColor || AppColors.textMuted

    signal markPaidRequested(string id)
    signal rateRequested(string id, int note, string commentaire)
    signal deleteRequested(string id)
    signal badgeRequested(var view)

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }
    function openFor(view) { prestataire = view; open() }

    ConfirmDialog {
        id: confirmDelete
        objectName: "prestataireDeleteConfirm"
        destructive: true
        confirmText: "Supprimer"
        onAnswered: (yes) => { if (yes) sheet.deleteRequested(sheet.prestataire.id) }
    }

    // The rating, from 1 to 5 stars with an optional comment.
    Popup {
        id: notation
        objectName: "prestataireNotation"
        parent: Overlay.overlay
        modal: true
        Overlay.modal: ModalScrim {}
        focus: true
        width: parent ? Math.min(parent.width - 48, 360) : 360
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        padding: 20
        onAboutToShow: { stars.value = 0; comment.text = "" }
        background: Rectangle { color: AppColors.card; radius: 20; border.color: AppColors.border }
        contentItem: ColumnLayout {
            spacing: 12
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; wrapMode: Text.WordWrap; text: sheet.prestataire.nom || ""; font: AppTheme.titleLarge; color: AppColors.textPrimary }
            Label { textFormat: Text.PlainText; text: "Note de 1 à 5 étoiles"; font: AppTheme.bodySmall; color: AppColors.textMuted }
            StarRow { id: stars; Layout.alignment: Qt.AlignHCenter; interactive: true; size: 30; namePrefix: "notationStar" }
            AppTextField { id: comment; objectName: "notationComment"; Layout.fillWidth: true; placeholderText: "Commentaire optionnel…" }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                AppButton { objectName: "notationCancel"; variant: "text"; tone: AppColors.textMuted; text: "Annuler"; onClicked: notation.close() }
                AppButton {
                    objectName: "notationValidate"
                    tone: "#F59E0B"
                    text: "Valider"
                    enabled: stars.value >= 1
                    onClicked: {
                        const id = sheet.prestataire.id
                        const note = stars.value
                        const text = comment.text
                        notation.close()
                        sheet.close()
                        sheet.rateRequested(id, note, text)
                    }
                }
            }
        }
    }

    Rectangle {
        width: parent.width
        implicitHeight: band.implicitHeight + 28
        radius: 16
        color: sheet.typeColour
        ColumnLayout {
            id: band
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 4
            AppIcon { Layout.alignment: Qt.AlignHCenter; name: sheet.prestataire.typeIcon || "work"; size: 28; color: "white" }
            Label {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: (sheet.prestataire.typeLabel || "").toUpperCase()
                font.pixelSize: 12
                font.bold: true
                font.letterSpacing: 2
                color: "white"
            }
            Label {
                objectName: "prestataireDetailName"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: sheet.prestataire.nom || ""
                font.pixelSize: 22
                font.bold: true
                color: "white"
            }
        }
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 204; height: 204; radius: 16
        color: "white"
        QrImage { objectName: "prestataireQr"; anchors.centerIn: parent; size: 180; text: sheet.prestataire.codeQr || "" }
    }

    AppCard {
        width: parent.width
        ColumnLayout {
            width: parent.width
            spacing: 8
            Repeater {
                model: [{ key: "devis", label: "Devis", icon: "wallet", always: true },
                        { key: "telephone", label: "Téléphone", icon: "phone" },
                        { key: "email", label: "Email", icon: "mail" },
                        { key: "arriveePrev", label: "Arrivée prévue", icon: "clock" },
                        { key: "arrivee", label: "Arrivée réelle", icon: "check_circle", tone: "success" },
                        { key: "notes", label: "Notes", icon: "notes" }]
                RowLayout {
                    id: infoRow
                    required property var modelData
                    Layout.fillWidth: true
                    visible: modelData.always === true
                             || (modelData.key === "telephone" ? sheet.prestataire.hasTelephone === true
                                 : modelData.key === "email" ? sheet.prestataire.hasEmail === true
                                 : (sheet.prestataire[modelData.key] || "") !== "")
                    spacing: 8
                    AppIcon { name: infoRow.modelData.icon; size: 16; color: AppColors.textMuted }
                    Label { textFormat: Text.PlainText; Layout.preferredWidth: 90; text: infoRow.modelData.label + " :"; color: AppColors.textMuted }
                    Label {
                        objectName: "prestataireInfo_" + infoRow.modelData.key
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: sheet.prestataire[infoRow.modelData.key] || ""
                        color: infoRow.modelData.tone ? AppColors[infoRow.modelData.tone] : AppColors.textPrimary
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppIcon { name: sheet.prestataire.statutIcon || "money_off"; size: 16; color: AppColors[sheet.prestataire.statutTone || "error"] }
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Paiement"; color: AppColors.textMuted }
                Rectangle {
                    implicitWidth: statutLabel.implicitWidth + 16
                    implicitHeight: statutLabel.implicitHeight + 6
                    radius: height / 2
                    color: sheet.tint(AppColors[sheet.prestataire.statutTone || "error"], 0.12)
                    Label {
                        id: statutLabel
                        objectName: "prestataireDetailStatut"
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: sheet.prestataire.statutLabel || ""
                        font.pixelSize: 12
                        font.bold: true
                        color: AppColors[sheet.prestataire.statutTone || "error"]
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "prestataireRating"
        width: parent.width
        visible: sheet.prestataire.rated === true
        implicitHeight: ratingColumn.implicitHeight + 24
        radius: 14
        color: sheet.tint(AppColors.warning, 0.10)
        border.color: sheet.tint(AppColors.warning, 0.35)
        ColumnLayout {
            id: ratingColumn
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
            RowLayout {
                Layout.fillWidth: true
                AppIcon { name: "star"; size: 18; color: AppColors.warning }
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Votre note"; font.bold: true; color: AppColors.textPrimary }
                StarRow { value: sheet.prestataire.note || 0; size: 16 }
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: (sheet.prestataire.commentaire || "") !== ""
                wrapMode: Text.WordWrap
                text: sheet.prestataire.commentaire || ""
                font.italic: true
                color: AppColors.textMuted
            }
        }
    }

    AppButton {
        objectName: "prestataireCall"
        width: parent.width
        visible: sheet.prestataire.hasTelephone === true
        tone: AppColors.success
        iconName: "phone"
        text: "Appeler"
        onClicked: Documents.openUrl(EventDayUi.telUrl(sheet.prestataire.telephone), false)
    }
    AppButton {
        objectName: "prestataireWhatsApp"
        width: parent.width
        visible: sheet.prestataire.hasTelephone === true
        tone: "#25D366"
        iconName: "chat"
        text: "WhatsApp"
        onClicked: Documents.openWhatsApp(EventDayUi.providerWhatsAppUrl(sheet.prestataire, sheet.reservation))
    }
    AppButton {
        objectName: "prestataireBadge"
        width: parent.width
        tone: "#FF6600"
        iconName: "document"
        text: "Badge PDF"
        onClicked: sheet.badgeRequested(sheet.prestataire)
    }
    AppButton {
        objectName: "prestataireMarkPaid"
        width: parent.width
        visible: sheet.prestataire.solde !== true
        tone: AppColors.success
        iconName: "check_circle"
        text: "Marquer comme soldé"
        onClicked: sheet.markPaidRequested(sheet.prestataire.id)
    }
    AppButton {
        objectName: "prestataireRate"
        width: parent.width
        visible: sheet.termine && sheet.prestataire.rated !== true
        tone: "#F59E0B"
        iconName: "star"
        text: "Noter ce prestataire"
        onClicked: notation.open()
    }
    AppButton {
        objectName: "prestataireDelete"
        width: parent.width
        variant: "outlined"
        tone: AppColors.error
        iconName: "delete"
        text: "Supprimer ce prestataire"
        onClicked: confirmDelete.openWith("Supprimer ce prestataire ?",
                                          (sheet.prestataire.nom || "") + " sera supprimé définitivement.")
    }
}
