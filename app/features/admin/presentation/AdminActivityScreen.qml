pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The back end's activity log, of the whole platform or of one
// organisation, newest first.
PageScaffold {
    id: page
    objectName: "adminActivityScreen"
    property string orgId: ""
    // "Activité" unless whoever opens it gives a title.
    title: "Activité"

    ProviderWatcher { id: log; provider: "adminActivityProvider"; arg: page.orgId }

    AdminLoadView { anchors.fill: parent; watcher: log }

    Label {
        objectName: "activityEmpty"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: log.hasValue && log.value.length === 0
        text: "Aucune activité enregistrée."
        color: AppColors.textMuted
        font: AppTheme.bodyMedium
    }

    ListView {
        id: list
        objectName: "activityList"
        anchors.fill: parent
        anchors.leftMargin: Responsive.hPad(page.width)
        anchors.rightMargin: Responsive.hPad(page.width)
        topMargin: 12
        bottomMargin: 24
        visible: log.hasValue && log.value.length > 0
        clip: true
        spacing: 8
        // Rows are built as they scroll into view.
        model: log.hasValue ? log.value : []
        ScrollBar.vertical: ScrollBar {}
        delegate: AppCard {
            id: tile
            required property var modelData
            required property int index
            readonly property string when: AdminRules.dateTimeAsWritten(modelData.createdAt)
            objectName: "logTile_" + index
            width: list.width
            padding: 12
            RowLayout {
                width: parent.width
                spacing: 12
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 36; implicitHeight: 36; radius: 8
                    color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.14)
                    AppIcon { anchors.centerIn: parent; name: AdminRules.actionIcon(tile.modelData.action); color: AppColors.gold; size: 18 }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { objectName: "logTitle"; textFormat: Text.PlainText; Layout.fillWidth: true; text: AdminRules.actionTitle(tile.modelData.action); font: AppTheme.titleMedium; color: AppColors.textPrimary; elide: Text.ElideRight }
                    Label { objectName: "logLine"; textFormat: Text.PlainText; Layout.fillWidth: true; text: AdminRules.activityLine(tile.modelData); font: AppTheme.bodySmall; color: AppColors.textMuted; elide: Text.ElideRight }
                    Label { objectName: "logWhen"; textFormat: Text.PlainText; visible: tile.when !== ""; text: tile.when; font.pixelSize: 11; color: AppColors.textMuted }
                }
            }
        }
    }

    PullToRefresh {
        anchors.fill: list
        flickable: list
        onRefresh: { refreshing = false; log.refresh() }
    }
}
