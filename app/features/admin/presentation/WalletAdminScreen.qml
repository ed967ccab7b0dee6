pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The platform's wallet totals and the owners' withdrawal requests, which
// the administrator pays by hand and then marks paid or failed.
PageScaffold {
    id: page
    objectName: "walletAdminScreen"
    title: "Retraits & commissions"

    ProviderWatcher { id: totals; provider: "adminWalletOverviewProvider" }
    ProviderWatcher { id: payouts; provider: "adminWalletPayoutsProvider" }
    AdminMoneyDesk { id: desk }

    Flickable {
        id: flick
        objectName: "walletAdminList"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            readonly property var t: totals.hasValue ? totals.value : ({})
            x: Responsive.hPad(flick.width)
            y: 12
            width: flick.width - 2 * x
            spacing: 10

            Rectangle {
                objectName: "totalsSkeleton"
                Layout.fillWidth: true
                implicitHeight: 120
                radius: 16
                color: AppColors.card
                visible: !totals.hasValue && !totals.hasError
            }
            AdminLoadView {
                objectName: "totalsError"
                Layout.fillWidth: true
                watcher: totals
                visible: !totals.hasValue && totals.hasError
            }
            Rectangle {
                objectName: "commissionCard"
                Layout.fillWidth: true
                visible: totals.hasValue
                implicitHeight: commission.implicitHeight + 32
                radius: 16
                color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.12)
                border.color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.4)
                ColumnLayout {
                    id: commission
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 4
                    Label { textFormat: Text.PlainText; text: "Revenu commission Zelka"; font: AppTheme.bodyMedium; color: AppColors.textMuted }
                    Label { objectName: "commissionFigure"; textFormat: Text.PlainText; text: Formats.money(AdminRules.amount(column.t.revenuCommissionZelka)); font: AppTheme.displayMedium; color: AppColors.success }
                }
            }
            GridLayout {
                Layout.fillWidth: true
                visible: totals.hasValue
                columns: 2
                columnSpacing: 10
                rowSpacing: 10
                Tile { objectName: "tile_brut"; label: "Collecté (brut)"; value: column.t.totalBrutCollecte }
                Tile { objectName: "tile_du"; label: "Dû aux proprios"; value: column.t.soldeDuAuxProprietaires; accent: true }
                Tile { objectName: "tile_reverse"; label: "Déjà reversé"; value: column.t.totalReverse }
                Tile { objectName: "tile_attente"; label: "Retraits en attente"; value: column.t.retraitsEnAttente }
            }

            Label { textFormat: Text.PlainText; Layout.topMargin: 8; text: "Retraits à exécuter"; font: AppTheme.titleMedium; color: AppColors.textPrimary }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Envoyez le montant sur le numéro du propriétaire, puis marquez « Payé »."
                font: AppTheme.bodySmall
                color: AppColors.textMuted
                wrapMode: Text.WordWrap
            }
            AdminLoadView { Layout.fillWidth: true; watcher: payouts }
            Label {
                objectName: "payoutsEmpty"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.topMargin: 16
                horizontalAlignment: Text.AlignHCenter
                visible: payouts.hasValue && payouts.value.length === 0
                text: "Aucun retrait en attente. 🎉"
                color: AppColors.textMuted
                font: AppTheme.bodyMedium
            }
            Repeater {
                model: payouts.hasValue ? payouts.value : []
                delegate: AppCard {
                    id: card
                    required property var modelData
                    required property int index
                    readonly property string owner: modelData.ownerNom ? String(modelData.ownerNom) : ""
                    readonly property string number: modelData.number === undefined || modelData.number === null ? "" : String(modelData.number)
                    readonly property string requested: AdminMoneyRules.requestedLine(modelData)
                    readonly property bool simulation: AdminMoneyRules.isSimulation(modelData)
                    readonly property bool sending: desk.busyId === String(modelData.id)
                    // What a screen reader hears after each button's words.
                    readonly property string quoi: (owner !== "" ? owner : "Propriétaire") + ", "
                                                   + Formats.money(AdminRules.amount(modelData.montant))
                    objectName: "payoutCard_" + index
                    Layout.fillWidth: true
                    ColumnLayout {
                        width: parent.width
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.owner !== "" ? card.owner : "Propriétaire"; font: AppTheme.titleMedium; color: AppColors.textPrimary; elide: Text.ElideRight }
                            Label { textFormat: Text.PlainText; text: Formats.money(AdminRules.amount(card.modelData.montant)); font: AppTheme.titleLarge; color: AppColors.gold }
                        }
                        Label { objectName: "payoutRequested"; textFormat: Text.PlainText; visible: card.requested !== ""; text: card.requested; font: AppTheme.bodySmall; color: card.simulation ? AppColors.warning : AppColors.textMuted }
                        ItemDelegate {
                            objectName: "payoutNumber"
                            Accessible.name: "Copier le numéro " + card.number
                            Layout.fillWidth: true
                            padding: 10
                            background: Rectangle { radius: 10; color: AppColors.surface; border.color: AppColors.border }
                            onClicked: if (card.number !== "") { Documents.copyText(card.number); Shell.showSnack("Numéro copié") }
                            contentItem: RowLayout {
                                spacing: 8
                                AppIcon { name: "phone"; size: 16; color: AppColors.textMuted }
                                Label {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: (card.modelData.method ? String(card.modelData.method) : "mobile money") + "  ·  " + (card.number !== "" ? card.number : "—")
                                    font: AppTheme.bodyMedium
                                    color: AppColors.textPrimary
                                    elide: Text.ElideRight
                                }
                                AppIcon { name: "copy"; size: 16; color: AppColors.textMuted }
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            AppButton {
                                objectName: "payoutFailedButton"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                variant: "outlined"
                                tone: AppColors.error
                                text: "Échoué"
                                accessibleName: text + ", " + card.quoi
                                enabled: !desk.busy
                                onClicked: failDialog.ask(card.modelData)
                            }
                            AppButton {
                                objectName: "payoutPaidButton"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 2
                                tone: AppColors.success
                                iconName: "check"
                                text: "Marquer payé"
                                accessibleName: text + ", " + card.quoi
                                busy: card.sending
                                // Sends once: busy until the back end answered.
                                enabled: !desk.busy
                                onClicked: paidDialog.ask(card.modelData)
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
        onRefresh: { refreshing = false; totals.refresh(); payouts.refresh() }
    }

    component Tile: AppCard {
        id: tileCard
        property string label
        property var value
        property bool accent: false
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        borderColor: accent ? AppColors.gold : AppColors.border
        ColumnLayout {
            width: parent.width
            spacing: 4
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: tileCard.label; font: AppTheme.bodySmall; color: AppColors.textMuted; elide: Text.ElideRight }
            Label { objectName: "figure"; textFormat: Text.PlainText; Layout.fillWidth: true; text: Formats.money(AdminRules.amount(tileCard.value)); font: AppTheme.titleMedium; color: tileCard.accent ? AppColors.gold : AppColors.textPrimary; elide: Text.ElideRight }
        }
    }

    // Paid by hand: the amount, who, and the transfer's reference. A
    // request made from test credits says so before anything is marked.
    ConfirmDialog {
        id: paidDialog
        objectName: "payoutPaidDialog"
        property var payout: ({})
        readonly property bool simulation: AdminMoneyRules.isSimulation(payout)
        function ask(p) {
            payout = p
            refField.text = ""
            openWith("Confirmer le paiement",
                     "Confirmez avoir envoyé " + Formats.money(AdminRules.amount(p.montant)) + " à "
                     + (p.ownerNom ? String(p.ownerNom) : "ce propriétaire") + ".")
        }
        confirmText: simulation ? "Confirmer (simulation)" : "Confirmer"
        onAnswered: (yes) => {
            if (yes)
                desk.markPaid(String(payout.id), refField.text, AdminMoneyRules.isSimulation(payout))
        }
        Label {
            objectName: "simulationWarning"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: paidDialog.simulation
            text: "⚠️ Retrait de SIMULATION (crédits de test) : aucun argent réel n'est dû. Le marquer payé ne sert qu'au test."
            wrapMode: Text.WordWrap
            font: AppTheme.bodyMedium
            color: AppColors.warning
        }
        AppTextField {
            id: refField
            objectName: "payoutRefField"
            limite: TextBounds.of("PATCH /vovad/wallet/admin/payouts/{id}/paid", "ref")
            Layout.fillWidth: true
            placeholderText: "Référence du virement (optionnel)"
        }
    }

    ConfirmDialog {
        id: failDialog
        objectName: "payoutFailedDialog"
        property var payout: ({})
        function ask(p) {
            payout = p
            reasonField.text = ""
            openWith("Marquer comme échoué", "Les fonds réservés seront rendus au solde disponible du propriétaire.")
        }
        destructive: true
        confirmText: "Confirmer"
        onAnswered: (yes) => {
            if (yes)
                desk.markFailed(String(payout.id), reasonField.text)
        }
        AppTextField {
            id: reasonField
            objectName: "payoutReasonField"
            limite: TextBounds.of("PATCH /vovad/wallet/admin/payouts/{id}/failed", "reason")
            Layout.fillWidth: true
            placeholderText: "Motif (optionnel)"
        }
    }
}
