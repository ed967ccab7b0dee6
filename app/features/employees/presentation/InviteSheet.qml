import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Inviting a new member: name, WhatsApp number and role; the back end makes
// the code. Made for one opening: the team screen creates it, and it goes
// when closed, so a request that ends after that shows nothing.
BottomSheet {
    id: sheet
    objectName: "inviteSheet"

    // The new invitation ({code, nom, role, telephone}), after the sheet closed.
    signal invitationCreated(var invitation)

    title: "Inviter un membre"
    primaryText: form.creating ? "Création..." : "Générer le code et envoyer via WhatsApp"
    primaryBusy: form.creating
    onPrimaryClicked: form.create(nameField.text, phoneField.text, roles.selectedKeys[0])

    InviteForm {
        id: form
        onCreated: (invitation) => {
            sheet.close()
            sheet.invitationCreated(invitation)
        }
    }

    AppTextField {
        id: nameField
        objectName: "inviteName"
        limite: TextBounds.of("POST /vovad/equipe/invitations", "nom")
        width: parent.width
        label: "Nom complet"
        iconName: "person"
        placeholderText: "Ex: Dossa Lino"
    }
    AppTextField {
        id: phoneField
        objectName: "invitePhone"
        limite: TextBounds.of("POST /vovad/equipe/invitations", "telephone")
        width: parent.width
        label: "Numéro WhatsApp"
        iconName: "chat"
        placeholderText: "Ex: 07 07 00 00 00"
        inputMethodHints: Qt.ImhDialableCharactersOnly
    }
    Label {
        textFormat: Text.PlainText
        width: parent.width
        text: "Le code sera envoyé directement à ce numéro sur WhatsApp."
        font: AppTheme.bodySmall
        color: AppColors.textMuted
        wrapMode: Text.WordWrap
    }
    Label {
        textFormat: Text.PlainText
        width: parent.width
        topPadding: 4
        text: "Poste / rôle"
        font: AppTheme.titleMedium
        color: AppColors.textPrimary
    }
    ChipGroup {
        id: roles
        objectName: "inviteRoles"
        width: parent.width
        model: TeamUi.roles()
        selectedKeys: ["caissier"]
    }
}
