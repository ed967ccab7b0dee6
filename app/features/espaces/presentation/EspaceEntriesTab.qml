pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The Tarifs or Équipements tab: the record's entries, or the empty view,
// and a floating button that opens the creation sheet.
Item {
    id: tab
    property string espaceId: ""
    property string kind: "tarifs"
    property var entries: []
    readonly property bool tarifs: kind === "tarifs"
    // The detail is loading again: ends the pull's spinner when it is in.
    property bool loading: false
    onLoadingChanged: if (!loading) pull.refreshing = false
    // The detail's header lies over the top of the tab; `scrolled` tells it
    // how far the list has moved up.
    property real topInset: 0
    readonly property real scrolled: list.visible ? list.contentY - list.originY + list.topMargin : 0

    function tone(name) { return AppColors[name] || AppColors.textMuted }

    ColumnLayout {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: tab.topInset / 2
        visible: tab.entries.length === 0
        spacing: 8
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: tab.tarifs ? "tag" : "inbox"; size: 56; color: AppColors.border }
        Label { textFormat: Text.PlainText; Layout.alignment: Qt.AlignHCenter; text: tab.tarifs ? "Aucun tarif défini" : "Aucun équipement"; font.bold: true; color: AppColors.textMuted }
        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: tab.tarifs ? "Ajoutez des tarifs pour faciliter vos réservations" : "Enregistrez vos équipements pour mieux les suivre"
            font: AppTheme.bodySmall
            color: AppColors.textMuted
        }
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        visible: tab.entries.length > 0
        spacing: 10
        clip: true
        model: tab.entries
        bottomMargin: 80
        topMargin: tab.topInset + 16
        delegate: AppCard {
            id: entry
            required property var modelData
            readonly property var line: tab.tarifs ? EspacesUi.tarifLine(modelData) : EspacesUi.equipementLine(modelData)
            width: list.width
            ColumnLayout {
                id: body
                width: parent.width
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Rectangle {
                        visible: !tab.tarifs
                        Layout.preferredWidth: 36; Layout.preferredHeight: 36; radius: 8
                        color: Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.14)
                        AppIcon { anchors.centerIn: parent; name: entry.line.icon || "inbox"; color: AppColors.info; size: 18 }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: tab.tarifs ? entry.line.libelle : entry.line.nom; font.bold: true; color: AppColors.textPrimary; elide: Text.ElideRight }
                        Label { textFormat: Text.PlainText; visible: !tab.tarifs; text: entry.line.categorie || ""; font: AppTheme.bodySmall; color: AppColors.textMuted }
                    }
                    EspaceBadge { visible: tab.tarifs; label: entry.line.typeLabel || ""; tone: tab.tone(entry.line.typeTone) }
                    ColumnLayout {
                        visible: !tab.tarifs
                        spacing: 0
                        Label { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; text: entry.line.quantite || ""; font.bold: true; color: AppColors.textPrimary }
                        Label { textFormat: Text.PlainText; text: "disponibles"; font: AppTheme.bodySmall; color: AppColors.textMuted }
                    }
                }
                RowLayout {
                    visible: tab.tarifs
                    Label { textFormat: Text.PlainText; text: entry.line.prix || ""; font: AppTheme.titleLarge; color: AppColors.gold }
                    Label { textFormat: Text.PlainText; text: entry.line.heures || ""; color: AppColors.textMuted }
                }
                Label { textFormat: Text.PlainText; visible: tab.tarifs && entry.line.extra !== ""; text: entry.line.extra || ""; font: AppTheme.bodySmall; color: AppColors.textMuted }
                Flow {
                    Layout.fillWidth: true
                    visible: tab.tarifs
                    spacing: 6
                    Repeater {
                        model: entry.line.services || []
                        EspaceBadge { id: service; required property string modelData; label: service.modelData; tone: AppColors.success }
                    }
                }
            }
        }
    }

    PullToRefresh {
        id: pull
        anchors.fill: parent
        anchors.topMargin: tab.topInset
        flickable: list
        onRefresh: EspacesUi.reloadDetail(tab.espaceId)
    }

    AppButton {
        objectName: tab.tarifs ? "addTarifButton" : "addEquipementButton"
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        iconName: "add"
        text: tab.tarifs ? "Ajouter un tarif" : "Ajouter"
        onClicked: (tab.tarifs ? tarifSheet : equipSheet).open()
    }

    EspaceTarifSheet { id: tarifSheet; espaceId: tab.espaceId }
    EspaceEquipementSheet { id: equipSheet; espaceId: tab.espaceId }
}
