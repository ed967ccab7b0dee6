pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The platform administrator's home: the service's figures, its settings
// table and the way to every other administration screen.
PageScaffold {
    id: page
    objectName: "adminConsoleScreen"
    title: "Console admin"

    ProviderWatcher { id: overview; provider: "adminOverviewProvider" }
    ProviderWatcher { id: settings; provider: "adminSettingsProvider" }
    AdminDesk { id: desk }

    property var editing: null

    Flickable {
        id: flick
        objectName: "adminConsoleList"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 12
            width: flick.width - 2 * x
            spacing: 10

            SectionTitle { text: "Vue d'ensemble" }
            Rectangle {
                objectName: "overviewSkeleton"
                Layout.fillWidth: true
                implicitHeight: 130
                radius: 14
                color: AppColors.card
                visible: !overview.hasValue && !overview.hasError
            }
            AdminLoadView {
                Layout.fillWidth: true
                watcher: overview
                visible: !overview.hasValue && overview.hasError
            }
            GridLayout {
                objectName: "overviewCards"
                Layout.fillWidth: true
                visible: overview.hasValue
                columns: 2
                columnSpacing: 10
                rowSpacing: 10
                Repeater {
                    model: overview.hasValue ? AdminRules.overviewCards(overview.value) : []
                    delegate: AppCard {
                        id: card
                        required property var modelData
                        required property int index
                        objectName: "overviewCard_" + index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        borderColor: modelData.highlight ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.4) : AppColors.border
                        ColumnLayout {
                            width: parent.width
                            spacing: 4
                            AppIcon { name: card.modelData.icon; size: 20; color: card.modelData.highlight ? AppColors.gold : AppColors.textMuted }
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: card.modelData.value
                                font: AppTheme.titleLarge
                                color: AppColors.textPrimary
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: card.modelData.label
                                font: AppTheme.bodySmall
                                color: AppColors.textMuted
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            SectionTitle { text: "Réglages plateforme" }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 90
                radius: 14
                color: AppColors.card
                visible: !settings.hasValue && !settings.hasError
            }
            Label {
                objectName: "settingsError"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: !settings.hasValue && settings.hasError
                text: "Réglages indisponibles : " + settings.error
                color: AppColors.error
                font: AppTheme.bodyMedium
                wrapMode: Text.WordWrap
            }
            Repeater {
                model: settings.hasValue ? AdminRules.grouped(settings.value) : []
                delegate: AppCard {
                    id: groupCard
                    required property var modelData
                    required property int index
                    objectName: "settingsGroup_" + index
                    Layout.fillWidth: true
                    ColumnLayout {
                        width: parent.width
                        spacing: 2
                        Label {
                            textFormat: Text.PlainText
                            text: groupCard.modelData.group.toUpperCase()
                            font.pixelSize: 11
                            font.bold: true
                            font.letterSpacing: 0.8
                            color: AppColors.textMuted
                        }
                        Repeater {
                            model: groupCard.modelData.items
                            delegate: SettingRow {
                                required property var modelData
                                Layout.fillWidth: true
                                setting: modelData
                                busy: desk.busy
                                onToggle: (on) => desk.saveSetting(String(modelData.key), on ? "1" : "0")
                                onEdit: { page.editing = modelData; editDialog.openFor(modelData) }
                            }
                        }
                    }
                }
            }

            SectionTitle { text: "Gestion" }
            Repeater {
                model: [
                    { key: "organisations", title: "Organisations", subtitle: "Tous les comptes et leurs métriques", icon: "building", screen: "AdminOrganizationsScreen" },
                    { key: "users", title: "Utilisateurs", subtitle: "Rechercher, suspendre, réactiver", icon: "group", screen: "AdminUsersScreen" },
                    { key: "wallet", title: "Retraits & commissions", subtitle: "Exécuter les retraits + revenus", icon: "receipt", screen: "WalletAdminScreen" },
                    { key: "activity", title: "Journal d'activité", subtitle: "Toutes les actions de la plateforme", icon: "clock", screen: "AdminActivityScreen" },
                    { key: "landing", title: "Page de téléchargement", subtitle: "Modifier les textes de la landing", icon: "download", screen: "AdminLandingScreen" },
                    { key: "beta", title: "Demandes d'accès", subtitle: "Inscrits + afficher ou masquer le formulaire", icon: "inbox", screen: "AdminBetaScreen" }
                ]
                delegate: ItemDelegate {
                    id: tile
                    required property var modelData
                    objectName: "adminTile_" + modelData.key
                    Accessible.name: modelData.title
                    Layout.fillWidth: true
                    padding: 12
                    background: Rectangle { radius: 14; color: tile.down ? AppColors.surface : AppColors.card; border.color: AppColors.border }
                    onClicked: Navigator.push(modelData.screen)
                    contentItem: RowLayout {
                        spacing: 12
                        Rectangle {
                            implicitWidth: 40; implicitHeight: 40; radius: 10
                            color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.14)
                            AppIcon { anchors.centerIn: parent; name: tile.modelData.icon; color: AppColors.gold; size: 20 }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.modelData.title; font: AppTheme.titleMedium; color: AppColors.textPrimary; elide: Text.ElideRight }
                            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.modelData.subtitle; font: AppTheme.bodySmall; color: AppColors.textMuted; elide: Text.ElideRight }
                        }
                        AppIcon { name: "chevron_right"; size: 20; color: AppColors.textMuted }
                    }
                }
            }
        }
    }

    PullToRefresh {
        objectName: "adminConsolePull"
        anchors.fill: flick
        flickable: flick
        onRefresh: {
            refreshing = false
            overview.refresh()
            settings.refresh()
        }
    }

    // The value of a setting that is not a switch.
    ConfirmDialog {
        id: editDialog
        objectName: "settingEditDialog"
        confirmText: "Enregistrer"
        confirmObjectName: "settingSaveButton"
        cancelObjectName: "settingCancelButton"
        function openFor(setting) {
            valueField.text = setting.value === undefined || setting.value === null ? "" : String(setting.value)
            openWith(String(setting.label), "")
        }
        onAnswered: (yes) => {
            if (yes)
                desk.saveSetting(String(page.editing.key), valueField.text.trim())
        }
        AppTextField {
            id: valueField
            objectName: "settingValueField"
            limite: TextBounds.of("PATCH /admin/settings/{key}", "value")
            Layout.fillWidth: true
            inputMethodHints: Qt.ImhFormattedNumbersOnly
        }
    }

    component SettingRow: RowLayout {
        id: row
        property var setting
        property bool busy: false
        readonly property bool isSwitch: setting && setting.type === "bool"
        readonly property bool paused: setting && setting.key === "acomptesPaused" && String(setting.value) === "1"
        signal toggle(bool on)
        signal edit()
        objectName: "setting_" + (setting ? setting.key : "")
        spacing: 8
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: row.setting ? String(row.setting.label) : ""; font: AppTheme.bodyLarge; color: AppColors.textPrimary; wrapMode: Text.WordWrap }
            Label {
                objectName: "pausedWarning"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: row.paused
                text: "⚠️ Les acomptes en ligne sont suspendus"
                font: AppTheme.bodySmall
                color: AppColors.error
                wrapMode: Text.WordWrap
            }
        }
        AdminSwitch {
            objectName: "settingSwitch"
            Accessible.name: row.setting ? String(row.setting.label) : ""
            visible: row.isSwitch
            enabled: !row.busy
            // The value of the last load: it moves when the reloaded list comes.
            checked: row.isSwitch && String(row.setting.value) === "1"
            tone: row.setting && row.setting.key === "acomptesPaused" ? AppColors.error : AppColors.gold
            onToggled: {
                const on = checked
                checked = Qt.binding(() => row.isSwitch && String(row.setting.value) === "1")
                row.toggle(on)
            }
        }
        ItemDelegate {
            objectName: "settingEdit"
            Accessible.name: row.setting ? "Modifier : " + String(row.setting.label) : "Modifier"
            visible: !row.isSwitch
            onClicked: row.edit()
            contentItem: RowLayout {
                spacing: 4
                Label { objectName: "settingValue"; textFormat: Text.PlainText; text: row.setting ? AdminRules.settingValue(row.setting) : ""; font.bold: true; color: AppColors.gold }
                AppIcon { name: "edit"; size: 14; color: AppColors.textMuted }
            }
        }
    }
}
