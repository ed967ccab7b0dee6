pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The host's customer disputes, open or closed; a card opens its thread.
PageScaffold {
    id: page
    objectName: "disputesScreen"
    title: "Litiges clients Zelka"

    DisputesListModel { id: list }

    function toneColor(tone) {
        return tone === "warning" ? AppColors.warning : tone === "success" ? AppColors.success
             : tone === "muted" ? AppColors.textMuted : AppColors.info
    }

    // Back from a dispute: the list and the counts are read again.
    Connections {
        target: page.StackView.view
        function onCurrentItemChanged() {
            if (page.StackView.view && page.StackView.view.currentItem === page)
                list.detailClosed()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        RowLayout {
            Layout.leftMargin: Responsive.hPad(page.width)
            Layout.topMargin: 12
            spacing: 8
            Repeater {
                model: [ { key: "open", text: "En cours" }, { key: "closed", text: "Clôturés" } ]
                delegate: AbstractButton {
                    id: filterChip
                    required property var modelData
                    readonly property bool selected: list.filter === modelData.key
                    objectName: "filter_" + modelData.key
                    Accessible.name: modelData.text
                    implicitHeight: 34
                    implicitWidth: chipLabel.implicitWidth + 28
                    onClicked: list.setFilter(modelData.key)
                    background: Rectangle {
                        radius: 17
                        color: filterChip.selected ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.25) : AppColors.card
                        border.color: filterChip.selected ? AppColors.gold : AppColors.border
                    }
                    contentItem: Label {
                        id: chipLabel
                        textFormat: Text.PlainText
                        text: filterChip.modelData.text
                        color: AppColors.textPrimary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            LoadingState { anchors.fill: parent; visible: list.loading }
            Label {
                objectName: "disputesError"
                anchors.centerIn: parent
                width: parent.width - 40
                visible: !list.loading && list.error !== ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: list.error
                color: AppColors.error
            }
            PullToRefresh { anchors.fill: flick; flickable: flick; visible: flick.visible; onRefresh: list.reload() }
            Flickable {
                id: flick
                anchors.fill: parent
                visible: !list.loading && list.error === ""
                contentHeight: column.implicitHeight + 40
                clip: true
                boundsBehavior: Flickable.DragOverBounds
                ScrollBar.vertical: ScrollBar {}
                ColumnLayout {
                    id: column
                    x: Responsive.hPad(flick.width)
                    y: 4
                    width: flick.width - 2 * x
                    spacing: 10
                    ColumnLayout {
                        objectName: "disputesEmpty"
                        visible: list.cards.length === 0
                        Layout.fillWidth: true
                        Layout.topMargin: 40
                        spacing: 6
                        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "check_circle"; size: 48; color: AppColors.success }
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            textFormat: Text.PlainText
                            text: list.filter === "open" ? "Aucun litige en cours." : "Aucun litige clôturé."
                            font: AppTheme.titleMedium
                            color: AppColors.textPrimary
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: list.filter === "open"
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            text: "Si un client Zelka signale un problème sur une réservation, il apparaîtra ici."
                            color: AppColors.textMuted
                        }
                    }
                    Repeater {
                        model: list.cards
                        delegate: AbstractButton {
                            id: card
                            required property var modelData
                            objectName: "disputeCard"
                            Accessible.name: modelData.categoryLabel + ", " + modelData.title
                            Layout.fillWidth: true
                            implicitHeight: cardColumn.implicitHeight + 28
                            onClicked: Navigator.push("DisputeDetailScreen", { disputeId: String(modelData.id) })
                            background: Rectangle {
                                radius: 14
                                color: AppColors.card
                                border.width: card.modelData.replyExpected ? 2 : 1
                                border.color: card.modelData.replyExpected ? AppColors.warning : AppColors.border
                            }
                            contentItem: ColumnLayout {
                                id: cardColumn
                                spacing: 4
                                RowLayout {
                                    Layout.fillWidth: true
                                    Label { textFormat: Text.PlainText; text: card.modelData.number; font.family: "monospace"; color: AppColors.textMuted }
                                    Item { Layout.fillWidth: true }
                                    StatusPill { text: card.modelData.statusLabel; tone: page.toneColor(card.modelData.tone) }
                                }
                                Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: card.modelData.categoryLabel; font.bold: true; color: AppColors.textPrimary; elide: Text.ElideRight }
                                Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: card.modelData.title; color: AppColors.textMuted; elide: Text.ElideRight }
                                Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: card.modelData.description; maximumLineCount: 2; wrapMode: Text.WordWrap; elide: Text.ElideRight; color: AppColors.textPrimary }
                                Label {
                                    Layout.fillWidth: true
                                    visible: card.modelData.replyExpected
                                    textFormat: Text.PlainText
                                    text: card.modelData.deadline
                                    wrapMode: Text.WordWrap
                                    color: AppColors.warning
                                }
                            }
                            leftPadding: 14
                            rightPadding: 14
                            topPadding: 14
                            bottomPadding: 14
                        }
                    }
                }
            }
        }
    }
}
