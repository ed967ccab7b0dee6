pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// Every organisation of the service with its owner and counts; a card
// opens the organisation's detail.
PageScaffold {
    id: page
    objectName: "adminOrganizationsScreen"
    title: "Organisations"

    ProviderWatcher { id: orgs; provider: "adminOrganizationsProvider" }

    AdminLoadView { anchors.fill: parent; watcher: orgs }

    ListView {
        id: list
        objectName: "organisationList"
        anchors.fill: parent
        anchors.leftMargin: Responsive.hPad(page.width)
        anchors.rightMargin: Responsive.hPad(page.width)
        topMargin: 12
        bottomMargin: 24
        visible: orgs.hasValue
        clip: true
        spacing: 10
        model: orgs.hasValue ? orgs.value : []
        ScrollBar.vertical: ScrollBar {}
        delegate: ItemDelegate {
            id: card
            required property var modelData
            required property int index
            readonly property var owner: modelData.owner
            objectName: "orgCard_" + index
            Accessible.name: modelData.name ? String(modelData.name) : "Sans nom"
            width: list.width
            padding: 14
            background: Rectangle { radius: 14; color: card.down ? AppColors.surface : AppColors.card; border.color: AppColors.border }
            onClicked: Navigator.push("AdminOrgDetailScreen", {
                orgId: String(modelData.id),
                name: modelData.name === undefined || modelData.name === null ? "Organisation" : String(modelData.name)
            })
            contentItem: ColumnLayout {
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.modelData.name ? String(card.modelData.name) : "Sans nom"; font: AppTheme.titleMedium; color: AppColors.textPrimary; elide: Text.ElideRight }
                    Label { textFormat: Text.PlainText; visible: !!card.modelData.city; text: card.modelData.city ? String(card.modelData.city) : ""; font: AppTheme.bodySmall; color: AppColors.textMuted }
                    AppIcon { name: "chevron_right"; size: 18; color: AppColors.textMuted }
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    visible: card.owner !== null && typeof card.owner === "object"
                    text: !visible ? "" : (card.owner.name && String(card.owner.name).trim() !== "" ? String(card.owner.name)
                                                                                                      : (card.owner.email ? String(card.owner.email) : ""))
                    font: AppTheme.bodyMedium
                    color: AppColors.textMuted
                    elide: Text.ElideRight
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: AdminRules.organisationChips(card.modelData)
                        delegate: CountChip { required property string modelData; text: modelData }
                    }
                }
            }
        }
    }

    PullToRefresh {
        anchors.fill: list
        flickable: list
        onRefresh: { refreshing = false; orgs.refresh() }
    }

    component CountChip: Rectangle {
        property alias text: chipLabel.text
        implicitWidth: chipLabel.implicitWidth + 16
        implicitHeight: chipLabel.implicitHeight + 6
        radius: height / 2
        color: AppColors.surface
        border.color: AppColors.border
        Label { id: chipLabel; textFormat: Text.PlainText; anchors.centerIn: parent; font: AppTheme.bodySmall; color: AppColors.textPrimary }
    }
}
