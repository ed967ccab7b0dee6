pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Séquestres d'acompte": the deposits customers paid through booking
// links; a held one can be released to the organisation or refunded.
PageScaffold {
    id: page
    objectName: "depositsScreen"
    title: "Séquestres d'acompte"

    ProviderWatcher { id: deposits; provider: "depositsProvider" }
    DepositActions {
        id: actions
        onDone: (snack) => Shell.showSnack(snack, 3000, false)
        onFailed: (text) => Shell.showSnack("Erreur : " + text, 4000, true)
    }

    Item {
        anchors.fill: parent

        BusyIndicator {
            anchors.centerIn: parent
            visible: deposits.loading && !deposits.hasValue
            running: visible
            Material.accent: AppColors.gold
        }

        Label {
            objectName: "depositsError"
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, 480)
            visible: deposits.hasError && !deposits.loading
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Erreur : " + deposits.error
            color: AppColors.textMuted
        }

        ListView {
            id: list
            objectName: "depositsList"
            anchors.fill: parent
            visible: deposits.hasValue && !deposits.hasError && count > 0
            model: deposits.hasValue ? deposits.value : []
            spacing: 12
            topMargin: 12
            bottomMargin: 24
            clip: true
            onDragEnded: if (atYBeginning && verticalOvershoot < -60) deposits.refresh()
            delegate: Item {
                id: deposit
                required property var modelData
                required property int index
                width: list.width
                implicitHeight: card.implicitHeight
                DepositCard {
                    id: card
                    objectName: "depositCard_" + deposit.index
                    width: Math.min(parent.width - 2 * Responsive.hPad(list.width), 760)
                    anchors.horizontalCenter: parent.horizontalCenter
                    view: BookingLinkUi.depositCard(deposit.modelData)
                    running: actions.running.indexOf(card.view.id) >= 0
                    onRelease: actions.run(card.view.id, "release")
                    onRefund: actions.run(card.view.id, "refund")
                }
            }
        }

        ColumnLayout {
            objectName: "depositsEmpty"
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, 420)
            visible: deposits.hasValue && !deposits.hasError && list.count === 0
            spacing: 12
            AppIcon { Layout.alignment: Qt.AlignHCenter; name: "savings"; size: 48; color: AppColors.textMuted }
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: "Aucun acompte"; font: AppTheme.titleLarge; color: AppColors.textPrimary }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Activez « Demander un acompte » sur un lien de réservation pour que vos clients bloquent leur date en payant."
                font: AppTheme.bodyMedium
                color: AppColors.textMuted
            }
        }
    }
}
