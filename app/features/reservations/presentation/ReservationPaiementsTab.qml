pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The payments of the reservation: a card to record one (sent at once as a
// finance transaction, never queued, one at a time), then the history the
// back end returns inside the record.
Item {
    id: tab
    property var record: ({})
    readonly property var payments: ReservationsUi.paiements(record)
    readonly property bool actionable: record._pending !== true
    signal reload()

    // A payment being recorded: the page is not left meanwhile.
    readonly property bool saving: recorder.busy

    PaymentRecorder {
        id: recorder
        onSaved: { libelle.text = ""; montant.text = ""; tab.reload() }
        onFailed: (text) => Shell.showSnack("Erreur : " + text, 4000, true)
    }

    Flickable {
        id: flick
        objectName: "paiementsTab"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 16
            width: flick.width - 2 * x
            spacing: 12

            AppCard {
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 12
                    Label {
                        textFormat: Text.PlainText
                        text: "Enregistrer un paiement"
                        font: AppTheme.titleMedium
                        color: AppColors.textPrimary
                    }
                    AppTextField {
                        id: libelle
                        objectName: "paiementLibelle"
                        limite: TextBounds.of("POST /vovad/finance/transactions", "libelle")
                        Layout.fillWidth: true
                        label: "Libellé"
                        iconName: "edit"
                    }
                    AppTextField {
                        id: montant
                        objectName: "paiementMontant"
                        Layout.fillWidth: true
                        label: "Montant (FCFA)"
                        iconName: "wallet"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeysWithPoint }
                        validator: t => Validators.amount(t)
                    }
                    Label { textFormat: Text.PlainText; text: "Mode de paiement"; font: AppTheme.titleMedium; color: AppColors.textMuted }
                    AppComboBox {
                        id: mode
                        objectName: "paiementMode"
                        Layout.fillWidth: true
                        model: ReservationsUi.modes()
                        textRole: "label"
                        valueRole: "code"
                        currentIndex: 0
                    }
                    AppButton {
                        objectName: "paiementSave"
                        Layout.fillWidth: true
                        iconName: "add"
                        text: "Enregistrer"
                        busy: recorder.busy
                        enabled: tab.actionable
                        onClicked: if (montant.validate()) recorder.record(tab.record.id, libelle.text, montant.text, mode.currentValue)
                    }
                }
            }

            Label {
                textFormat: Text.PlainText
                visible: tab.payments.length > 0
                Layout.topMargin: 4
                text: "Historique"
                font: AppTheme.titleMedium
                color: AppColors.textPrimary
            }
            // The rows are made anew when the list changes: a Column holds them,
            // not the layout, which when resized before the next frame (a tab
            // switch, the window) would still lay out the rows removed.
            Column {
                id: paymentList
                Layout.fillWidth: true
                visible: paymentListRepeater.count > 0
                spacing: column.spacing
                Repeater {
                    id: paymentListRepeater
                    model: tab.payments
                    delegate: AppCard {
                        id: paymentCard
                        required property var modelData
                        required property int index
                        objectName: "paiement_" + index
                        width: paymentList.width
                        padding: 12
                        RowLayout {
                            width: parent.width
                            spacing: 12
                            Rectangle {
                                Layout.preferredWidth: 36
                                Layout.preferredHeight: 36
                                radius: 18
                                color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.14)
                                AppIcon { anchors.centerIn: parent; name: "arrow_in"; size: 18; color: AppColors.success }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: paymentCard.modelData.title; font.pixelSize: 14; font.bold: true; color: AppColors.textPrimary; elide: Text.ElideRight }
                                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: paymentCard.modelData.subtitle; font: AppTheme.bodySmall; color: AppColors.textMuted; elide: Text.ElideRight }
                            }
                            Label { textFormat: Text.PlainText; text: paymentCard.modelData.montant; font.pixelSize: 14; font.bold: true; color: AppColors.success }
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "paiementsEmpty"
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: tab.payments.length === 0
                spacing: 8
                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "receipt"; size: 40; color: AppColors.textMuted }
                Label {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: "Aucun paiement enregistré"
                    color: AppColors.textMuted
                }
            }
        }
    }

    // A pull asks the page to reload; the indicator goes at once, the new
    // record rebuilding the tab whenever it comes.
    PullToRefresh {
        objectName: "paiementsPull"
        anchors.fill: flick
        flickable: flick
        onRefresh: {
            refreshing = false
            tab.reload()
        }
    }
}
