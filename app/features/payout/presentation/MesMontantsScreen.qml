pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The booking deposits the service pays out to the owner: due now, waiting
// for their event, already received. Read only.
PageScaffold {
    id: page
    objectName: "mesMontantsScreen"
    title: "Mes montants à recevoir"

    ProviderWatcher { id: deposits; provider: "ownerDepositsProvider" }
    readonly property var shown: PayoutUi.deposits(deposits.value)

    LoadingState { anchors.fill: parent; visible: !deposits.hasValue && !deposits.hasError }
    ErrorView {
        anchors.fill: parent
        visible: deposits.hasError && !deposits.hasValue
        title: "Erreur de chargement."
        message: deposits.error
        onRetry: deposits.refresh()
    }

    PullToRefresh { anchors.fill: flick; flickable: flick; visible: flick.visible; onRefresh: deposits.refresh() }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: deposits.hasValue
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 20
            width: flick.width - 2 * x
            spacing: 12

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: summary.implicitHeight + 28
                radius: 14
                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.1)
                border.color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.3)
                ColumnLayout {
                    id: summary
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 4
                    Label { textFormat: Text.PlainText; text: "À recevoir"; color: AppColors.textMuted }
                    Label {
                        objectName: "totalARecevoir"
                        textFormat: Text.PlainText
                        text: page.shown.aRecevoir
                        font: AppTheme.displayMedium
                        color: AppColors.gold
                    }
                    Label { objectName: "totalRecu"; textFormat: Text.PlainText; text: page.shown.recu; color: AppColors.textMuted }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppIcon { name: "info"; size: 18; color: AppColors.info }
                Label {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: "Zelka vous verse ces montants sur votre compte de réception. Pensez à le renseigner dans « Compte de réception »."
                    wrapMode: Text.WordWrap
                    font: AppTheme.bodySmall
                    color: AppColors.textMuted
                }
            }
            Repeater {
                model: page.shown.groups
                delegate: ColumnLayout {
                    id: group
                    required property var modelData
                    objectName: "group_" + modelData.key
                    Layout.fillWidth: true
                    spacing: 8
                    SectionTitle { text: group.modelData.heading }
                    Repeater {
                        model: group.modelData.rows
                        delegate: AppCard {
                            id: line
                            required property var modelData
                            readonly property color tone: modelData.tone === "success" ? AppColors.success
                                                        : modelData.tone === "warning" ? AppColors.warning : AppColors.gold
                            Layout.fillWidth: true
                            RowLayout {
                                width: line.availableWidth
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label { textFormat: Text.PlainText; text: line.modelData.client; font.bold: true; color: AppColors.textPrimary }
                                    Label { textFormat: Text.PlainText; text: line.modelData.sub; font: AppTheme.bodySmall; color: AppColors.textMuted }
                                }
                                ColumnLayout {
                                    spacing: 2
                                    Label { Layout.alignment: Qt.AlignRight; textFormat: Text.PlainText; text: line.modelData.montant; font.bold: true; color: AppColors.textPrimary }
                                    Label { Layout.alignment: Qt.AlignRight; textFormat: Text.PlainText; text: line.modelData.label; font: AppTheme.bodySmall; color: line.tone }
                                }
                            }
                        }
                    }
                }
            }
            Label {
                objectName: "noDeposit"
                visible: page.shown.empty
                textFormat: Text.PlainText
                text: "Aucun montant pour le moment."
                color: AppColors.textMuted
            }
        }
    }
}
