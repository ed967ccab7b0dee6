pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Every deposit clients paid online, across owners: what is to pay out
// (released), what is still held until the event, and what was paid out.
PageScaffold {
    id: page
    objectName: "montantsAReverserScreen"
    title: "Montants à reverser"

    ProviderWatcher { id: deposits; provider: "adminReversementsProvider" }
    AdminMoneyDesk { id: desk }
    readonly property var groups: AdminMoneyRules.depositGroups(deposits.hasValue ? deposits.value : [])

    ConfirmDialog {
        id: confirmPaid
        objectName: "reversementDialog"
        property string depositId: ""
        confirmText: "Oui, reversé"
        onAnswered: (yes) => { if (yes) desk.markDepositPaidOut(depositId) }
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        visible: !deposits.hasValue
        spacing: 6
        BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: !deposits.hasError; visible: running }
        Label {
            objectName: "reversementsError"
            textFormat: Text.PlainText
            width: parent.width
            visible: deposits.hasError
            horizontalAlignment: Text.AlignHCenter
            text: "Erreur de chargement.\n" + deposits.error
            color: AppColors.error
            wrapMode: Text.WordWrap
        }
        AppButton {
            objectName: "reversementsRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: deposits.hasError
            variant: "text"
            text: "Réessayer"
            onClicked: deposits.refresh()
        }
    }

    Flickable {
        id: flick
        objectName: "reversementsList"
        anchors.fill: parent
        visible: deposits.hasValue
        contentHeight: column.implicitHeight + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 12
            width: flick.width - 2 * x
            spacing: 10

            Rectangle {
                objectName: "reversementsSummary"
                Layout.fillWidth: true
                implicitHeight: summary.implicitHeight + 32
                radius: 16
                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.12)
                border.color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.4)
                ColumnLayout {
                    id: summary
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 4
                    Label { textFormat: Text.PlainText; text: "À reverser (tous propriétaires)"; font: AppTheme.bodyMedium; color: AppColors.textMuted }
                    Label { objectName: "totalReverser"; textFormat: Text.PlainText; text: Formats.money(page.groups.totalReverser); font: AppTheme.displayMedium; color: AppColors.gold }
                    Label { objectName: "totalReverse"; textFormat: Text.PlainText; text: "Déjà reversé : " + Formats.money(page.groups.totalReverse); font: AppTheme.bodyMedium; color: AppColors.textPrimary }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppIcon { name: "info"; size: 16; color: AppColors.textMuted; Layout.alignment: Qt.AlignTop }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: "Copiez le numéro, envoyez le montant via votre app mobile money, puis marquez « reversé »."
                    font: AppTheme.bodySmall
                    color: AppColors.textMuted
                    wrapMode: Text.WordWrap
                }
            }
            Label {
                objectName: "reversementsEmpty"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.topMargin: 16
                horizontalAlignment: Text.AlignHCenter
                visible: deposits.hasValue && deposits.value.length === 0
                text: "Aucun acompte encaissé pour le moment."
                color: AppColors.textMuted
            }
            Group { objectName: "groupReverser"; title: "À REVERSER"; kind: "reverser"; items: page.groups.reverser }
            Group { objectName: "groupAttente"; title: "EN ATTENTE D'ÉVÉNEMENT"; kind: "attente"; items: page.groups.attente }
            Group { objectName: "groupReverse"; title: "REVERSÉS"; kind: "reverse"; items: page.groups.reverse }
        }
    }

    PullToRefresh {
        anchors.fill: flick
        flickable: flick
        onRefresh: { refreshing = false; deposits.refresh() }
    }

    component Group: ColumnLayout {
        id: group
        property string title
        property string kind
        property var items: []
        Layout.fillWidth: true
        visible: items.length > 0
        spacing: 8
        Label { textFormat: Text.PlainText; Layout.topMargin: 6; text: group.title; font.pixelSize: 12; font.bold: true; color: AppColors.textMuted }
        Repeater {
            model: group.items
            delegate: AppCard {
                id: card
                required property var modelData
                required property int index
                readonly property string account: AdminMoneyRules.accountLine(modelData)
                readonly property string day: AdminRules.dateAsWritten(modelData.createdAt)
                readonly property string number: modelData.payoutNumber === undefined || modelData.payoutNumber === null ? "" : String(modelData.payoutNumber)
                // What a screen reader hears after each button's words.
                readonly property string quoi: (modelData.ownerNom ? String(modelData.ownerNom) : "Propriétaire") + ", "
                                               + Formats.money(AdminRules.amount(modelData.amount)) + ", " + day
                objectName: "deposit_" + group.kind + "_" + index
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.modelData.ownerNom ? String(card.modelData.ownerNom) : "Propriétaire"; font: AppTheme.titleMedium; color: AppColors.textPrimary; elide: Text.ElideRight }
                        Label { textFormat: Text.PlainText; text: Formats.money(AdminRules.amount(card.modelData.amount)); font.bold: true; color: AppColors.gold }
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: "Client : " + (card.modelData.clientNom ? String(card.modelData.clientNom) : "—") + " · "
                              + (card.modelData.reference ? String(card.modelData.reference) : "")
                              + (card.day !== "" ? " · " + card.day : "")
                        font: AppTheme.bodySmall
                        color: AppColors.textMuted
                        wrapMode: Text.WordWrap
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: accountRow.implicitHeight + 16
                        radius: 10
                        color: AppColors.surface
                        border.color: AppColors.border
                        RowLayout {
                            id: accountRow
                            anchors.fill: parent
                            anchors.margins: 8
                            spacing: 8
                            AppIcon { name: "wallet"; size: 16; color: AppColors.textMuted }
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: card.account !== "" ? card.account : "Aucun compte de réception renseigné"
                                color: card.account !== "" ? AppColors.textPrimary : AppColors.warning
                                font: AppTheme.bodyMedium
                                wrapMode: Text.WordWrap
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        visible: group.kind === "reverser"
                        spacing: 8
                        AppButton {
                            objectName: "copyNumberButton"
                            Layout.fillWidth: true
                            variant: "outlined"
                            iconName: "copy"
                            text: "Copier le n°"
                            accessibleName: "Copier le numéro, " + card.quoi
                            onClicked: {
                                if (card.number !== "") {
                                    Documents.copyText(card.number)
                                    Shell.showSnackTone("Numéro copié : " + card.number, "success")
                                } else {
                                    Shell.showSnack("Ce propriétaire n'a pas encore de compte de réception.")
                                }
                            }
                        }
                        AppButton {
                            objectName: "reverseButton"
                            Layout.fillWidth: true
                            tone: AppColors.success
                            iconName: "check_circle"
                            text: "Reversé"
                            accessibleName: text + ", " + card.quoi
                            busy: desk.busyId === String(card.modelData.id)
                            // Sends once: busy until the back end answered.
                            enabled: !desk.busy
                            onClicked: {
                                confirmPaid.depositId = String(card.modelData.id)
                                confirmPaid.openWith("Confirmer le reversement",
                                                     "Confirmez-vous avoir versé ce montant sur le compte de réception du propriétaire ?")
                            }
                        }
                    }
                    Label {
                        textFormat: Text.PlainText
                        visible: group.kind === "attente"
                        text: "En attente de l'événement (détenu)"
                        color: AppColors.warning
                        font: AppTheme.bodySmall
                    }
                    RowLayout {
                        visible: group.kind === "reverse"
                        spacing: 4
                        AppIcon { name: "check_circle"; size: 14; color: AppColors.success }
                        Label { textFormat: Text.PlainText; text: "Reversé"; color: AppColors.success; font: AppTheme.bodySmall }
                    }
                }
            }
        }
    }
}
