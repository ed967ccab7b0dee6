pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The owner's wallet: what can be withdrawn, what is frozen, a withdrawal
// to the receiving account, and the movements. The flask credits a test amount.
PageScaffold {
    id: page
    objectName: "walletScreen"
    // A withdrawal or a test credit runs, then the balance is read again.
    saving: actions.busy
    title: "Mon portefeuille"

    ProviderWatcher { id: wallet; provider: "walletProvider" }
    WalletActions { id: actions }
    readonly property var shown: PayoutUi.wallet(wallet.value)

    AppIconButton {
        objectName: "testCreditButton"
        parent: page
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 8
        z: 2
        iconName: "lightbulb"
        iconColor: AppColors.textPrimary
        toolTip: "Tester (crédit fictif)"
        onClicked: creditDialog.open()
    }

    LoadingState { anchors.fill: parent; visible: !wallet.hasValue && !wallet.hasError }
    ErrorView {
        objectName: "walletError"
        anchors.fill: parent
        visible: wallet.hasError && !wallet.hasValue
        title: "Erreur de chargement."
        message: wallet.error
        onRetry: wallet.refresh()
    }

    PullToRefresh { anchors.fill: flick; flickable: flick; visible: flick.visible; onRefresh: wallet.refresh() }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: wallet.hasValue
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 20
            width: flick.width - 2 * x
            spacing: 14

            AppCard {
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 4
                    Label { textFormat: Text.PlainText; text: "Solde disponible"; color: AppColors.textMuted }
                    Label {
                        objectName: "soldeDisponible"
                        textFormat: Text.PlainText
                        text: page.shown.disponible
                        font: AppTheme.displayMedium
                        color: AppColors.textPrimary
                    }
                    RowLayout {
                        visible: page.shown.enAttente !== ""
                        spacing: 6
                        AppIcon { name: "clock"; size: 16; color: AppColors.warning }
                        Label {
                            objectName: "soldeEnAttente"
                            textFormat: Text.PlainText
                            text: page.shown.enAttente
                            color: AppColors.warning
                        }
                    }
                }
            }
            AppButton {
                objectName: "retraitButton"
                Layout.fillWidth: true
                implicitHeight: 52
                iconName: "wallet"
                text: page.shown.retraitLabel
                enabled: page.shown.peutRetirer && !actions.busy
                busy: actions.busy
                onClicked: confirmRetrait.openWith("Confirmer le retrait", page.shown.confirmText)
            }
            AbstractButton {
                objectName: "compteLine"
                Accessible.name: page.shown.compteText
                Layout.fillWidth: true
                implicitHeight: 52
                onClicked: Navigator.push("CompteReceptionScreen")
                background: Rectangle { radius: 12; color: AppColors.card; border.color: AppColors.border }
                contentItem: RowLayout {
                    spacing: 10
                    Item { implicitWidth: 4 }
                    AppIcon {
                        name: page.shown.compteSet ? "check_circle" : "warning"
                        size: 20
                        color: page.shown.compteSet ? AppColors.success : AppColors.error
                    }
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: page.shown.compteText
                        color: AppColors.textPrimary
                        elide: Text.ElideRight
                    }
                    AppIcon { name: "chevron_right"; size: 16; color: AppColors.textMuted }
                    Item { implicitWidth: 4 }
                }
            }
            SectionTitle { text: "Historique" }
            Label {
                visible: page.shown.entries.length === 0
                textFormat: Text.PlainText
                text: "Aucun mouvement pour l'instant."
                color: AppColors.textMuted
            }
            Repeater {
                model: page.shown.entries
                delegate: RowLayout {
                    id: entry
                    required property var modelData
                    readonly property color tone: modelData.entree ? AppColors.success : AppColors.error
                    objectName: "walletEntry"
                    Layout.fillWidth: true
                    spacing: 12
                    Rectangle {
                        implicitWidth: 40
                        implicitHeight: 40
                        radius: 10
                        color: Qt.rgba(entry.tone.r, entry.tone.g, entry.tone.b, 0.12)
                        AppIcon { anchors.centerIn: parent; name: entry.modelData.entree ? "arrow_in" : "arrow_forward"; size: 18; color: entry.tone }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: entry.modelData.libelle
                            maximumLineCount: 2
                            wrapMode: Text.WordWrap
                            elide: Text.ElideRight
                            color: AppColors.textPrimary
                        }
                        RowLayout {
                            spacing: 8
                            Label {
                                visible: entry.modelData.date !== ""
                                textFormat: Text.PlainText
                                text: entry.modelData.date
                                font: AppTheme.bodySmall
                                color: AppColors.textMuted
                            }
                            Label {
                                visible: entry.modelData.enAttente
                                textFormat: Text.PlainText
                                text: "En attente"
                                font.pixelSize: 11
                                font.bold: true
                                color: AppColors.gold
                            }
                        }
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: entry.modelData.montant
                        font.bold: true
                        color: entry.tone
                    }
                }
            }
        }
    }

    ConfirmDialog {
        id: confirmRetrait
        objectName: "confirmRetrait"
        confirmText: "Confirmer"
        onAnswered: (yes) => { if (yes) actions.retirer() }
    }

    ConfirmDialog {
        id: creditDialog
        objectName: "creditDialog"
        title: "Test — crédit fictif"
        message: "Simule un acompte encaissé (aucun argent réel). Pour valider le calcul de commission et le retrait."
        confirmText: "Créditer"
        confirmObjectName: "creditConfirm"
        cancelObjectName: "creditCancel"
        onAboutToShow: creditField.text = "50000"
        onAnswered: (yes) => { if (yes) actions.crediter(creditField.text) }
        AppTextField {
            id: creditField
            objectName: "creditField"
            Layout.fillWidth: true
            label: "Montant (FCFA)"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
        }
    }
}
