
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The signed-in user's account and settings: who is signed in, then the
// sections of tiles the role and the administrator flag allow, and the
// sign-out.
PageScaffold {
    id: screen
    objectName: "profileScreen"
    title: "Mon profil"

    // Pushed over the main screen (rather than shown as one of its
    // destinations or in its right pane).
    readonly property bool isPage: StackView.view !== null
    // The tile whose screen is open, so its count is read again on return.
    property string pendingReturn: ""
    // Nothing reads it: it lasts as long as the screen.
    property bool notifications: true

    ProfileHubModel { id: hub }
    // What a sign-out would leave on the device, counted before asking.
    SignOutCheck {
        id: signOutCheck
        onReady: confirmSignOut.open()
    }

    // The hub's entries pass their own label ("Profil") as a title; the
    // page keeps its own.
    Component.onCompleted: title = "Mon profil"

    function open(tile) {
        switch (tile.key) {
        case "name": editDialog.openName(hub.firstName, hub.lastName); return
        case "phone": editDialog.openField("phone", "Téléphone", hub.phone); return
        case "email": editDialog.openField("email", "Email", hub.email); return
        case "logo": hub.changeLogo(); return
        case "premiersPas": hub.reafficherPremiersPas(); return
        case "langue": languageSheet.open(); return
        case "about": aboutDialog.open(); return
        case "password": passwordDialog.openEmpty(); return
        }
        if (tile.screen !== "")
            openScreen(tile.key, tile.screen, tile.title)
    }

    function openScreen(key, name, title) {
        pendingReturn = key
        Navigator.push(name, Navigator.hasScreen(name) ? {} : { title: title })
    }

    Connections {
        target: Navigator
        function onPopRequested() {
            if (screen.pendingReturn === "")
                return
            hub.returnedFrom(screen.pendingReturn)
            screen.pendingReturn = ""
        }
    }

    AppIconButton {
        objectName: "signOutIcon"
        parent: screen
        x: screen.width - width - 8
        y: 8
        z: 2
        iconName: "logout"
        iconColor: AppColors.error
        toolTip: "Déconnexion"
        enabled: !hub.signingOut && !signOutCheck.checking
        onClicked: signOutCheck.check()
    }

    Flickable {
        id: flick
        objectName: "profileFlick"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(screen.width)
            y: 24
            width: screen.width - 2 * x
            spacing: 22

            ProfileHeader {
                Layout.fillWidth: true
                initials: hub.initials
                avatarSource: hub.avatarSource
                name: hub.displayName
                email: hub.email
                onAvatarClicked: hub.changePhoto()
            }

            // The sections are made anew whenever the hub changes (a theme switch
            // included): a Column holds them, not the layout, which when resized
            // before the next frame (a switch of destination, the window) would
            // still lay out the sections removed.
            Column {
                id: sectionList
                Layout.fillWidth: true
                visible: sectionListRepeater.count > 0
                spacing: column.spacing
                Repeater {
                    id: sectionListRepeater
                    model: hub.sections
                    delegate: SettingsSection {
                        id: section
                        required property var modelData
                        objectName: "section_" + modelData.title
                        width: sectionList.width
                        title: modelData.title

                        Repeater {
                            model: section.modelData.tiles
                            delegate: Loader {
                                id: slot
                                required property var modelData
                                required property int index
                                Layout.fillWidth: true
                                sourceComponent: modelData.kind === "team" ? teamCard
                                               : modelData.kind === "switch" ? switchTile
                                               : modelData.kind === "espaces" ? espacesTile : plainTile
                                Component {
                                    id: plainTile
                                    SettingsTile {
                                        objectName: "tile_" + slot.modelData.key
                                        divider: slot.index > 0
                                        iconName: slot.modelData.icon
                                        tint: AppColors[slot.modelData.tint]
                                        title: slot.modelData.title
                                        subtitle: slot.modelData.subtitle
                                        onClicked: screen.open(slot.modelData)
                                    }
                                }
                                Component {
                                    id: espacesTile
                                    SettingsTile {
                                        objectName: "tile_" + slot.modelData.key
                                        divider: slot.index > 0
                                        tappable: false
                                        iconName: slot.modelData.icon
                                        tint: AppColors[slot.modelData.tint]
                                        title: slot.modelData.title
                                        subtitle: slot.modelData.subtitle
                                        AppButton {
                                            objectName: "voirEspacesButton"
                                            variant: "text"
                                            text: "Voir"
                                            onClicked: hub.voirEspaces(screen.isPage)
                                        }
                                    }
                                }
                                Component {
                                    id: switchTile
                                    SettingsTile {
                                        id: switchRow
                                        readonly property bool isTheme: slot.modelData.key === "theme"
                                        objectName: "tile_" + slot.modelData.key
                                        divider: slot.index > 0
                                        tappable: false
                                        iconName: isTheme ? (hub.dark ? "moon" : "sun") : slot.modelData.icon
                                        tint: AppColors[slot.modelData.tint]
                                        // One name for the switch, whatever its state: a name that
                                        // followed the state read as the opposite of what the switch did.
                                        title: isTheme ? "Mode sombre" : slot.modelData.title
                                        subtitle: isTheme ? (hub.dark ? "Activé : fond sombre" : "Désactivé : fond clair")
                                                          : slot.modelData.subtitle || ""
                                        Switch {
                                            id: toggle
                                            objectName: "switch_" + slot.modelData.key
                                            Accessible.name: switchRow.title
                                            checked: switchRow.isTheme ? hub.dark : screen.notifications
                                            onToggled: {
                                                const wanted = checked
                                                checked = Qt.binding(() => switchRow.isTheme ? hub.dark
                                                                                             : screen.notifications)
                                                if (switchRow.isTheme)
                                                    hub.setDark(wanted)
                                                else
                                                    screen.notifications = wanted
                                            }
                                            // Drawn here: the style's handle relies on a shadow effect
                                            // that some renderers leave out.
                                            indicator: Rectangle {
                                                implicitWidth: 44
                                                implicitHeight: 24
                                                x: toggle.leftPadding
                                                y: (toggle.height - height) / 2
                                                radius: height / 2
                                                color: toggle.checked ? AppColors.gold : AppColors.border
                                                Rectangle {
                                                    width: 18
                                                    height: 18
                                                    radius: 9
                                                    y: 3
                                                    x: toggle.checked ? parent.width - width - 3 : 3
                                                    color: "white"
                                                    Behavior on x { NumberAnimation { duration: 120 } }
                                                }
                                            }
                                        }
                                    }
                                }
                                Component {
                                    id: teamCard
                                    TeamPreviewCard {
                                        team: hub.team
                                        onManage: screen.openScreen("team", "TeamScreen", "Mon équipe")
                                    }
                                }
                            }
                        }
                    }
                }
            }

            AppButton {
                objectName: "signOutButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 54
                variant: "danger"
                iconName: "logout"
                text: "Se déconnecter"
                busy: hub.signingOut || signOutCheck.checking
                onClicked: signOutCheck.check()
            }
        }
    }

    SignOutDialog {
        id: confirmSignOut
        check: signOutCheck
        onAnswered: yes => { if (yes) hub.signOut() }
    }

    EditFieldDialog {
        id: editDialog
        onNameSaved: (first, last) => hub.saveName(first, last)
        onFieldSaved: (key, value) => hub.saveField(key, value)
    }

    ChangePasswordDialog {
        id: passwordDialog
        onConfirmed: (current, next, confirmation) => hub.changePassword(current, next, confirmation)
    }

    LanguageSheet { id: languageSheet }
    AboutDialog { id: aboutDialog }
}
