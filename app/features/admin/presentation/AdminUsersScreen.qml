pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// Finds any account of the service, suspends or reactivates it, or views
// the app as that user. Nothing is read until the administrator searches.
PageScaffold {
    id: page
    objectName: "adminUsersScreen"
    title: "Utilisateurs"

    AdminUserSearch { id: search }
    AdminDesk {
        id: desk
        // The state the back end answered, on the card, without a new search.
        onActiveChanged: (userId, active) => search.setActive(userId, active)
    }
    ViewAsDialog { id: viewAs; desk: desk }

    ConfirmDialog {
        id: confirmActive
        objectName: "activeDialog"
        property var user: null
        property bool wasActive: false
        destructive: wasActive
        confirmText: wasActive ? "Suspendre" : "Réactiver"
        function ask(u) {
            user = u
            wasActive = u.isActive === true
            if (wasActive)
                openWith("Suspendre ce compte ?", "L'utilisateur ne pourra plus se connecter jusqu'à réactivation.")
            else
                openWith("Réactiver ce compte ?", "L'utilisateur pourra de nouveau se connecter.")
        }
        onAnswered: (yes) => {
            if (yes)
                desk.setUserActive(String(user.id), !wasActive, wasActive ? "Compte suspendu" : "Compte réactivé")
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: Responsive.hPad(page.width)
        anchors.rightMargin: Responsive.hPad(page.width)
        anchors.topMargin: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppTextField {
                id: query
                objectName: "userSearchField"
                Layout.fillWidth: true
                iconName: "search"
                placeholderText: "Email, nom ou téléphone…"
                onAccepted: search.search(query.text)
            }
            AppButton {
                objectName: "userSearchButton"
                Layout.preferredWidth: 52
                text: ""
                iconName: "arrow_forward"
                onClicked: search.search(query.text)
            }
        }
        Label {
            objectName: "userSearchError"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: search.error !== ""
            text: search.error
            color: AppColors.error
            font: AppTheme.bodyMedium
            wrapMode: Text.WordWrap
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator { anchors.centerIn: parent; running: search.loading; visible: running; Material.accent: AppColors.gold }
            Label {
                objectName: "userSearchEmpty"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: !search.loading && search.results.length === 0
                text: "Recherchez un utilisateur."
                color: AppColors.textMuted
                font: AppTheme.bodyMedium
            }
            ListView {
                id: list
                objectName: "userList"
                anchors.fill: parent
                visible: !search.loading
                clip: true
                spacing: 10
                model: search.results
                ScrollBar.vertical: ScrollBar {}
                delegate: AppCard {
                    id: card
                    required property var modelData
                    required property int index
                    readonly property string name: AdminRules.displayName(modelData, "")
                    readonly property bool active: modelData.isActive === true
                    // Who each button acts on, for a screen reader.
                    readonly property string quoi: name !== "" ? name : String(modelData.email || modelData.phone || "")
                    objectName: "userCard_" + index
                    width: list.width
                    ColumnLayout {
                        width: parent.width
                        spacing: 6
                        Flow {
                            Layout.fillWidth: true
                            spacing: 6
                            Label { textFormat: Text.PlainText; text: card.name; font: AppTheme.titleMedium; color: AppColors.textPrimary }
                            Badge { visible: card.modelData.isPlatformAdmin === true; text: "ADMIN"; tone: AppColors.gold }
                            Badge {
                                objectName: "userStateBadge"
                                text: card.active ? "ACTIF" : "SUSPENDU"
                                tone: card.active ? AppColors.success : AppColors.error
                            }
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: (card.modelData.email ? String(card.modelData.email) : "")
                                  + (card.modelData.phone ? " · " + String(card.modelData.phone) : "")
                            color: AppColors.textMuted
                            font: AppTheme.bodyMedium
                            elide: Text.ElideRight
                        }
                        Label {
                            readonly property var orgs: card.modelData.memberships || []
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            visible: orgs.length > 0 && orgs[0].organization && orgs[0].organization.name
                            text: visible ? String(orgs[0].organization.name) : ""
                            color: AppColors.textMuted
                            font: AppTheme.bodySmall
                            elide: Text.ElideRight
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            AppButton {
                                objectName: "viewAsButton"
                                Layout.fillWidth: true
                                variant: "outlined"
                                iconName: "eye"
                                text: "Voir comme"
                                accessibleName: text + ", " + card.quoi
                                enabled: !desk.busy
                                onClicked: viewAs.ask(String(card.modelData.id), card.name)
                            }
                            AppButton {
                                objectName: "activeButton"
                                Layout.fillWidth: true
                                variant: "outlined"
                                tone: card.active ? AppColors.error : AppColors.success
                                iconName: card.active ? "block" : "check"
                                text: card.active ? "Suspendre" : "Réactiver"
                                accessibleName: text + ", " + card.quoi
                                enabled: !desk.busy
                                onClicked: confirmActive.ask(card.modelData)
                            }
                        }
                    }
                }
            }
        }
    }

    component Badge: Rectangle {
        property alias text: label.text
        property color tone: AppColors.gold
        implicitWidth: label.implicitWidth + 12
        implicitHeight: label.implicitHeight + 4
        radius: 6
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
        Label { id: label; textFormat: Text.PlainText; anchors.centerIn: parent; font.pixelSize: 10; font.bold: true; color: parent.tone }
    }
}
