pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The requests for access left on the public site: whether its form shows,
// the counts, and each request to contact, mark or delete.
PageScaffold {
    id: page
    objectName: "adminBetaScreen"
    title: "Demandes d'accès"

    ProviderWatcher { id: requests; provider: "adminBetaRequestsProvider" }
    AdminDesk { id: desk }
    readonly property var data: requests.hasValue ? requests.value : ({})
    readonly property var items: data.items || []
    readonly property bool enabledOnSite: !!data.settings && data.settings.enabled === true
    readonly property int pending: AdminRules.count(data.pending)

    function copy(label, value) {
        Documents.copyText(value)
        Shell.showSnack(label + " copié : " + value)
    }

    AdminLoadView { anchors.fill: parent; watcher: requests }

    Flickable {
        id: flick
        objectName: "betaList"
        anchors.fill: parent
        visible: requests.hasValue
        contentHeight: column.implicitHeight + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 12
            width: flick.width - 2 * x
            spacing: 10

            AppCard {
                objectName: "betaToggleCard"
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 10
                    RowLayout {
                        Layout.fillWidth: true
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Afficher le formulaire sur le site"; font: AppTheme.titleMedium; color: AppColors.textPrimary; wrapMode: Text.WordWrap }
                            Label {
                                objectName: "betaToggleSubtitle"
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: page.enabledOnSite ? "Visible sur zelka.ci, dans la section « Recevez l'application »"
                                                         : "Masqué : les visiteurs ne voient pas le formulaire"
                                font: AppTheme.bodySmall
                                color: AppColors.textMuted
                                wrapMode: Text.WordWrap
                            }
                        }
                        AdminSwitch {
                            objectName: "betaSwitch"
                            Accessible.name: "Afficher le formulaire sur le site"
                            enabled: !desk.busy
                            checked: page.enabledOnSite
                            onToggled: {
                                const on = checked
                                checked = Qt.binding(() => page.enabledOnSite)
                                desk.setBetaEnabled(on)
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        Stat { objectName: "betaTotal"; figure: String(page.items.length); caption: "demandes"; highlight: false }
                        Stat { objectName: "betaPending"; figure: String(page.pending); caption: "à traiter"; highlight: page.pending > 0 }
                    }
                }
            }

            Label {
                objectName: "betaEmpty"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: page.items.length === 0
                horizontalAlignment: Text.AlignHCenter
                text: "Aucune demande pour l'instant.\nActivez le formulaire ci-dessus pour qu'il s'affiche sur zelka.ci."
                color: AppColors.textMuted
                font: AppTheme.bodyMedium
                wrapMode: Text.WordWrap
            }

            Repeater {
                model: page.items
                delegate: AppCard {
                    id: card
                    required property var modelData
                    required property int index
                    readonly property string email: modelData.email === undefined || modelData.email === null ? "" : String(modelData.email)
                    readonly property string phone: modelData.phone === undefined || modelData.phone === null ? "" : String(modelData.phone)
                    readonly property string message: modelData.message === undefined || modelData.message === null ? "" : String(modelData.message)
                    readonly property string when: AdminRules.localDateTime(modelData.createdAt)
                    readonly property var chip: AdminRules.requestStatus(modelData.status)
                    // Who each button acts on, for a screen reader.
                    readonly property string quoi: email !== "" ? email : phone
                    objectName: "requestCard_" + index
                    Layout.fillWidth: true
                    ColumnLayout {
                        width: parent.width
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.modelData.name ? String(card.modelData.name) : ""; font: AppTheme.titleMedium; color: AppColors.textPrimary; elide: Text.ElideRight }
                            Rectangle {
                                objectName: "requestStatus"
                                readonly property color tone: AppColors[card.chip.tone]
                                implicitWidth: statusLabel.implicitWidth + 14
                                implicitHeight: statusLabel.implicitHeight + 6
                                radius: height / 2
                                color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
                                Label { id: statusLabel; objectName: "requestStatusText"; textFormat: Text.PlainText; anchors.centerIn: parent; text: card.chip.text; font.pixelSize: 11; font.bold: true; color: parent.tone }
                            }
                        }
                        Line { objectName: "requestEmail"; iconName: "mail"; text: card.email; copyable: true; onTapped: page.copy("E-mail", card.email) }
                        Line { objectName: "requestPhone"; iconName: "phone"; text: card.phone; copyable: true; onTapped: page.copy("Numéro", card.phone) }
                        Line { objectName: "requestMessage"; iconName: "chat"; text: card.message; visible: card.message !== "" }
                        Label { objectName: "requestDate"; textFormat: Text.PlainText; visible: card.when !== ""; text: card.when; font.pixelSize: 11; color: AppColors.textMuted }
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            AppButton {
                                objectName: "copyEmailButton"
                                variant: "text"
                                iconName: "copy"
                                enabled: !desk.busy
                                text: "Copier e-mail"
                                accessibleName: text + ", " + card.quoi
                                onClicked: page.copy("E-mail", card.email)
                            }
                            AppButton {
                                objectName: "whatsAppButton"
                                variant: "text"
                                iconName: "chat"
                                tone: "#25D366"
                                enabled: !desk.busy
                                text: "WhatsApp"
                                accessibleName: text + ", " + card.quoi
                                onClicked: Documents.openWhatsApp(AdminRules.contactUrl(card.modelData))
                            }
                            Item { Layout.fillWidth: true }
                            AppIconButton {
                                id: more
                                objectName: "requestMenuButton"
                                Accessible.name: "Plus d'actions, " + card.quoi
                                enabled: !desk.busy
                                iconName: "more_vert"
                                iconColor: AppColors.textMuted
                                onClicked: menu.popup(more, 0, more.height)
                                AppMenu {
                                    id: menu
                                    objectName: "requestMenu"
                                    AppMenuItem { objectName: "markContacted"; text: "Marquer : contacté"; onTriggered: desk.setBetaStatus(String(card.modelData.id), "contacted") }
                                    AppMenuItem { objectName: "markAdded"; text: "Marquer : accès envoyé"; onTriggered: desk.setBetaStatus(String(card.modelData.id), "added") }
                                    AppMenuItem { objectName: "markRejected"; text: "Marquer : refusé"; onTriggered: desk.setBetaStatus(String(card.modelData.id), "rejected") }
                                    AppMenuItem { objectName: "markNew"; text: "Remettre à traiter"; onTriggered: desk.setBetaStatus(String(card.modelData.id), "new") }
                                    AppMenuItem { objectName: "deleteRequest"; text: "Supprimer"; tone: AppColors.error; onTriggered: desk.deleteBetaRequest(String(card.modelData.id)) }
                                }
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
        onRefresh: { refreshing = false; requests.refresh() }
    }

    component Stat: RowLayout {
        property string figure
        property string caption
        property bool highlight
        spacing: 4
        Label { objectName: "figure"; textFormat: Text.PlainText; text: parent.figure; font: AppTheme.titleLarge; color: parent.highlight ? AppColors.gold : AppColors.textPrimary }
        Label { textFormat: Text.PlainText; text: parent.caption; font: AppTheme.bodyMedium; color: AppColors.textMuted }
    }

    component Line: ItemDelegate {
        id: line
        property string iconName
        property bool copyable: false
        Accessible.name: text
        signal tapped()
        Layout.fillWidth: true
        padding: 2
        background: null
        onClicked: if (copyable) tapped()
        contentItem: RowLayout {
            spacing: 8
            AppIcon { name: line.iconName; size: 16; color: AppColors.textMuted }
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: line.text; font: AppTheme.bodyMedium; color: AppColors.textPrimary; wrapMode: Text.WordWrap }
            AppIcon { visible: line.copyable; name: "copy"; size: 14; color: AppColors.textMuted }
        }
    }
}
