pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Inviter un membre": a team invitation made from the reservation, tied to
// its space. The back end draws the code (and refuses a role above the
// inviter's); the sheet shows it, copies it and sends it over WhatsApp.
BottomSheet {
    id: sheet
    objectName: "inviterMembreSheet"
    saving: form.busy
    title: "Inviter un membre"
    titleIcon: "send"
    titleIconColor: AppColors.info

    property string espaceId: ""
    property string espaceNom: ""
    property string role: "receptionniste"
    property var invitation: null

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }

    function openFor(space) {
        espaceId = space.espaceId
        espaceNom = space.espaceNom
        invitation = null
        nom.text = ""
        role = "receptionniste"
        open()
    }

    InviterMembreForm {
        id: form
        onCreated: (view) => sheet.invitation = view
    }

    Label {
        textFormat: Text.PlainText
        width: parent.width
        topPadding: -8
        wrapMode: Text.WordWrap
        text: "Génère un code ZEL-XXXX à envoyer par WhatsApp."
        font: AppTheme.bodySmall
        color: AppColors.textMuted
    }

    Column {
        width: parent.width
        spacing: 12
        visible: sheet.invitation === null

        AppTextField { id: nom; objectName: "inviteNom"; width: parent.width; label: "Nom complet *"; iconName: "person"
                       limite: TextBounds.of("POST /vovad/equipe/invitations", "nom") }
        Label { textFormat: Text.PlainText; text: "Rôle"; font: AppTheme.bodySmall; color: AppColors.textMuted }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: form.roles()
                AbstractButton {
                    id: chip
                    required property var modelData
                    readonly property bool selected: sheet.role === modelData.name
                    objectName: "inviteRole_" + modelData.name
                    Accessible.name: modelData.label
                    implicitHeight: 34
                    implicitWidth: chipLabel.implicitWidth + 28
                    onClicked: sheet.role = modelData.name
                    background: Rectangle {
                        radius: height / 2
                        color: chip.selected ? sheet.tint(AppColors.gold, 0.15) : AppColors.surface
                        border.color: chip.selected ? AppColors.gold : AppColors.border
                    }
                    contentItem: Label {
                        id: chipLabel
                        textFormat: Text.PlainText
                        text: chip.modelData.emoji + " " + chip.modelData.label
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 13
                        font.bold: chip.selected
                        color: chip.selected ? AppColors.gold : AppColors.textMuted
                    }
                }
            }
        }
        AppButton {
            objectName: "inviteGenerate"
            width: parent.width
            height: 50
            tone: AppColors.info
            iconName: "qr_code"
            text: form.busy ? "Génération..." : "Générer le code"
            busy: form.busy
            enabled: !form.busy && nom.text.trim() !== ""
            onClicked: form.generer(nom.text, sheet.role, sheet.espaceId, sheet.espaceNom)
        }
    }

    Column {
        width: parent.width
        spacing: 12
        visible: sheet.invitation !== null

        Rectangle {
            width: parent.width
            implicitHeight: shown.implicitHeight + 32
            radius: 16
            color: sheet.tint(AppColors.success, 0.07)
            border.color: sheet.tint(AppColors.success, 0.4)
            ColumnLayout {
                id: shown
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 6
                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "check_circle"; size: 36; color: AppColors.success }
                Label {
                    objectName: "inviteShownName"
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: sheet.invitation ? sheet.invitation.nom : ""
                    font.bold: true
                    font.pixelSize: 16
                    color: AppColors.textPrimary
                }
                Label {
                    objectName: "inviteShownRole"
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: sheet.invitation ? sheet.invitation.roleText : ""
                    font: AppTheme.bodySmall
                    color: AppColors.textMuted
                }
                AbstractButton {
                    objectName: "inviteCode"
                    Accessible.name: "Copier le code " + (sheet.invitation ? sheet.invitation.code : "")
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: codeRow.implicitWidth + 32
                    implicitHeight: codeRow.implicitHeight + 20
                    onClicked: {
                        Documents.copyText(sheet.invitation.code)
                        Shell.showSnackTone("Code copié !", "success", 2000)
                    }
                    background: Rectangle { radius: 12; color: AppColors.card; border.color: AppColors.gold }
                    contentItem: RowLayout {
                        id: codeRow
                        spacing: 10
                        Label {
                            objectName: "inviteCodeText"
                            textFormat: Text.PlainText
                            text: sheet.invitation ? sheet.invitation.code : ""
                            font.pixelSize: 24
                            font.weight: Font.Black
                            font.letterSpacing: 4
                            color: AppColors.gold
                        }
                        AppIcon { name: "copy"; size: 18; color: AppColors.gold }
                    }
                }
                Label {
                    objectName: "inviteExpiry"
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: sheet.invitation ? sheet.invitation.expiry : ""
                    font: AppTheme.bodySmall
                    color: AppColors.textMuted
                }
            }
        }
        AppButton {
            objectName: "inviteWhatsApp"
            width: parent.width
            height: 50
            tone: "#25D366"
            iconName: "send"
            text: "Envoyer via WhatsApp"
            onClicked: Documents.openWhatsApp(sheet.invitation.whatsAppUrl)
        }
        AppButton {
            objectName: "inviteAgain"
            width: parent.width
            height: 44
            variant: "outlined"
            tone: AppColors.textMuted
            iconName: "refresh"
            text: "Nouvelle invitation"
            onClicked: sheet.invitation = null
        }
    }
}
