pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// One organisation: its summary, its activity log and its members, each
// of whom can be viewed as, suspended or reactivated.
PageScaffold {
    id: page
    objectName: "adminOrgDetailScreen"
    property string orgId: ""
    property string name: ""
    title: name

    ProviderWatcher { id: detail; provider: "adminOrgDetailProvider"; arg: page.orgId }
    AdminDesk { id: desk }
    ViewAsDialog { id: viewAs; desk: desk }

    AdminLoadView { anchors.fill: parent; watcher: detail }

    Flickable {
        id: flick
        objectName: "orgDetailList"
        anchors.fill: parent
        visible: detail.hasValue
        contentHeight: column.implicitHeight + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            readonly property var org: detail.hasValue ? detail.value : ({})
            x: Responsive.hPad(flick.width)
            y: 12
            width: flick.width - 2 * x
            spacing: 10

            AppCard {
                objectName: "orgSummary"
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 6
                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: column.org.name ? String(column.org.name) : ""; font: AppTheme.titleLarge; color: AppColors.textPrimary; wrapMode: Text.WordWrap }
                    Label {
                        objectName: "orgCreatedAt"
                        readonly property string day: AdminRules.dateAsWritten(column.org.createdAt)
                        textFormat: Text.PlainText
                        // An unreadable date hides its line rather than showing today.
                        visible: day !== ""
                        text: "Créé le " + day
                        font: AppTheme.bodyMedium
                        color: AppColors.textMuted
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 6
                        Repeater {
                            model: AdminRules.detailChips(column.org)
                            delegate: Rectangle {
                                required property string modelData
                                implicitWidth: chip.implicitWidth + 16
                                implicitHeight: chip.implicitHeight + 6
                                radius: height / 2
                                color: AppColors.surface
                                border.color: AppColors.border
                                Label { id: chip; textFormat: Text.PlainText; anchors.centerIn: parent; text: parent.modelData; font: AppTheme.bodySmall; color: AppColors.textPrimary }
                            }
                        }
                    }
                }
            }
            AppButton {
                objectName: "orgActivityButton"
                Layout.fillWidth: true
                variant: "outlined"
                iconName: "clock"
                text: "Activité de ce compte"
                onClicked: Navigator.push("AdminActivityScreen", { orgId: page.orgId, title: "Activité · " + page.name })
            }
            SectionTitle { text: "Membres" }
            Repeater {
                model: column.org.memberships || []
                delegate: AppCard {
                    id: member
                    required property var modelData
                    required property int index
                    readonly property var user: modelData.user && typeof modelData.user === "object" ? modelData.user : ({})
                    readonly property string userId: user.id === undefined || user.id === null ? "" : String(user.id)
                    readonly property bool active: modelData.isActive !== false
                    readonly property string memberName: AdminRules.displayName(user, "Membre")
                    readonly property string lastLogin: AdminRules.dateAsWritten(user.lastLoginAt)
                    objectName: "memberCard_" + index
                    Layout.fillWidth: true
                    ColumnLayout {
                        width: parent.width
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: member.memberName; font: AppTheme.titleMedium; color: AppColors.textPrimary; elide: Text.ElideRight }
                            Rectangle {
                                readonly property string role: member.modelData.role === undefined || member.modelData.role === null ? "" : String(member.modelData.role)
                                visible: role !== ""
                                implicitWidth: roleLabel.implicitWidth + 12
                                implicitHeight: roleLabel.implicitHeight + 4
                                radius: 6
                                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.15)
                                Label { id: roleLabel; textFormat: Text.PlainText; anchors.centerIn: parent; text: parent.role; font.pixelSize: 11; font.bold: true; color: AppColors.gold }
                            }
                        }
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: member.user.email ? String(member.user.email) : ""; font: AppTheme.bodyMedium; color: AppColors.textMuted; elide: Text.ElideRight }
                        Label {
                            objectName: "memberLastLogin"
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: member.lastLogin === "" ? "Jamais connecté" : "Dernière connexion : " + member.lastLogin
                            font: AppTheme.bodySmall
                            color: AppColors.textMuted
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            visible: member.userId !== ""
                            spacing: 8
                            AppButton {
                                objectName: "memberViewAsButton"
                                Layout.fillWidth: true
                                variant: "outlined"
                                iconName: "eye"
                                text: "Voir comme"
                                accessibleName: text + ", " + member.memberName
                                enabled: !desk.busy
                                onClicked: viewAs.ask(member.userId, member.memberName)
                            }
                            AppButton {
                                objectName: "memberActiveButton"
                                Layout.fillWidth: true
                                variant: "outlined"
                                tone: member.active ? AppColors.error : AppColors.success
                                iconName: member.active ? "block" : "check"
                                text: member.active ? "Suspendre" : "Réactiver"
                                accessibleName: text + ", " + member.memberName
                                // Sent once; the card then shows what the back end answered.
                                enabled: !desk.busy
                                onClicked: desk.setMemberActive(page.orgId, member.userId, !member.active)
                            }
                        }
                    }
                }
            }
        }
    }

    PullToRefresh {
        anchors.fill: flick
        flickable: flick
        onRefresh: { refreshing = false; detail.refresh() }
    }
}
