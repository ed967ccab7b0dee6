pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One transaction in full, and its deletion after a confirmation (never
// queued: it needs the network).
BottomSheet {
    id: sheet
    objectName: "transactionDetailSheet"
    property var transaction: ({})
    readonly property var detail: FinanceUi.detail(transaction)
    readonly property color tone: detail.entree ? AppColors.success : AppColors.error

    signal deleted()

    TransactionDeleter {
        id: deleter
        onDeleted: {
            sheet.deleted()
            sheet.close()
        }
    }

    Label {
        objectName: "detailAmount"
        width: parent.width
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        text: sheet.detail.montant
        font.pixelSize: 32
        font.weight: Font.Black
        color: sheet.tone
    }
    Label {
        width: parent.width
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        text: sheet.detail.libelle
        font: AppTheme.titleMedium
        color: AppColors.textPrimary
        wrapMode: Text.WordWrap
    }
    Rectangle {
        width: parent.width
        implicitHeight: rows.implicitHeight
        radius: 12
        color: "transparent"
        border.color: AppColors.border
        Column {
            id: rows
            width: parent.width
            Repeater {
                model: sheet.detail.rows
                delegate: Item {
                    id: detailRow
                    required property var modelData
                    required property int index
                    width: rows.width
                    implicitHeight: Math.max(44, value.implicitHeight + 20)
                    Label {
                        x: 14
                        width: 90
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: detailRow.modelData.label
                        color: AppColors.textMuted
                    }
                    Label {
                        id: value
                        objectName: "detail_" + detailRow.modelData.label
                        x: 110
                        width: parent.width - 124
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: detailRow.modelData.value
                        font.weight: Font.DemiBold
                        wrapMode: Text.WordWrap
                        color: detailRow.modelData.tone === "success" ? AppColors.success
                             : detailRow.modelData.tone === "error" ? AppColors.error : AppColors.textPrimary
                    }
                    Rectangle {
                        visible: detailRow.index > 0
                        width: parent.width
                        height: 1
                        color: AppColors.border
                    }
                }
            }
        }
    }
    AppButton {
        objectName: "deleteTransactionButton"
        width: parent.width
        implicitHeight: 48
        variant: "danger"
        iconName: "delete"
        text: "Supprimer cette transaction"
        busy: deleter.deleting
        enabled: !deleter.deleting
        onClicked: confirm.openWith("Supprimer cette transaction ?", "Cette action est irréversible.")
    }

    ConfirmDialog {
        id: confirm
        objectName: "confirmDeleteTransaction"
        destructive: true
        confirmText: "Supprimer"
        onAnswered: (yes) => { if (yes && sheet.visible) deleter.remove(String(sheet.transaction.id)) }
    }
}
