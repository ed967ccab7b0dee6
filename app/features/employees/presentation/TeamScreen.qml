pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Mon équipe": the organisation's members as the back end lists them,
// those who joined apart from the invitations still waiting; role changes,
// removals, codes sent again and new invitations.
PageScaffold {
    id: page
    objectName: "teamScreen"
    title: "Mon équipe"

    property var pendingRemoval: ({})

    TeamScreenModel { id: team }

    function openInviteSheet() {
        inviteSheet.createObject(page).open()
    }
    function askRemoval(member) {
        pendingRemoval = member
        removal.openWith("Retirer " + member.nom + " ?", "Ce membre n'aura plus accès à votre espace.")
    }

    Row {
        parent: page
        x: page.width - width - 12
        y: 8
        z: 2
        spacing: 4
        AppIconButton {
            objectName: "teamRefreshButton"
            iconName: "refresh"
            toolTip: "Actualiser"
            onClicked: team.reload()
        }
        AppIconButton {
            objectName: "teamInviteButton"
            iconName: "person_add"
            iconColor: AppColors.gold
            toolTip: "Inviter un membre"
            onClicked: page.openInviteSheet()
        }
    }

    LoadingState {
        objectName: "teamLoading"
        anchors.fill: parent
        visible: team.state === "loading"
    }

    ErrorView {
        objectName: "teamError"
        anchors.fill: parent
        visible: team.state === "error"
        iconName: "cloud_off"
        title: "Impossible de charger l'équipe"
        message: "Vérifiez votre connexion et réessayez."
        onRetry: team.reload()
    }

    ColumnLayout {
        objectName: "teamEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 380)
        visible: team.state === "empty"
        spacing: 12
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 72
            implicitHeight: 72
            radius: 36
            color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.12)
            AppIcon { anchors.centerIn: parent; name: "group"; size: 34; color: AppColors.gold }
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Aucun membre dans l'équipe"
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
            wrapMode: Text.WordWrap
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Invitez des collaborateurs pour gérer votre espace événementiel ensemble."
            font: AppTheme.bodyMedium
            color: AppColors.textMuted
            wrapMode: Text.WordWrap
        }
        AppButton {
            objectName: "inviteFirstButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            iconName: "person_add"
            text: "Inviter le premier membre"
            onClicked: page.openInviteSheet()
        }
    }

    PullToRefresh {
        id: pull
        anchors.fill: parent
        visible: team.state === "list"
        // The list reloads behind the content already shown.
        onRefresh: {
            team.reload()
            refreshing = false
        }

        Flickable {
            id: flick
            objectName: "teamList"
            anchors.fill: parent
            contentHeight: column.implicitHeight + 40
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                x: Responsive.hPad(flick.width)
                y: 12
                width: flick.width - 2 * x
                spacing: 10

                TeamSectionHeader {
                    objectName: "activeHeader"
                    visible: team.actifs.length > 0
                    title: "Membres actifs"
                    count: team.actifs.length
                }
                Repeater {
                    model: team.actifs
                    EmployeeTile {
                        required property var modelData
                        required property int index
                        objectName: "member_" + index
                        width: column.width
                        member: modelData
                        onChangeRole: roleSheet.openFor(modelData)
                        onResend: team.resend(modelData.id, false)
                        onRemoveMember: page.askRemoval(modelData)
                    }
                }
                TeamSectionHeader {
                    objectName: "pendingHeader"
                    visible: team.pending.length > 0
                    title: "En attente d'activation"
                    count: team.pending.length
                }
                Repeater {
                    model: team.pending
                    InvitationTile {
                        required property var modelData
                        required property int index
                        objectName: "pending_" + index
                        width: column.width
                        member: modelData
                        onResend: team.resend(modelData.id, true)
                        onRemoveMember: page.askRemoval(modelData)
                    }
                }
                Item { width: 1; height: 4 }
                AppButton {
                    objectName: "inviteNewButton"
                    width: column.width
                    variant: "outlined"
                    iconName: "person_add"
                    text: "Inviter un nouveau membre"
                    onClicked: page.openInviteSheet()
                }
            }
        }
    }

    RoleSheet {
        id: roleSheet
        onChosen: (id, role) => team.changeRole(id, role)
    }

    ConfirmDialog {
        id: removal
        objectName: "removeMemberDialog"
        confirmText: "Retirer"
        destructive: true
        onAnswered: (yes) => { if (yes) team.remove(page.pendingRemoval.id) }
    }

    Component {
        id: inviteSheet
        InviteSheet {
            onClosed: destroy()
            onInvitationCreated: (invitation) => team.invitationCreated(invitation)
        }
    }
}
