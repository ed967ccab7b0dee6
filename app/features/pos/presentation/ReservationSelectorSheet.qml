import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Lier à une réservation": the organisation's reservations, read again at
// every opening. The screen that opens it calls openFor(the order's
// reservation id, or "" when it is not linked) and hears
// `linked(id, label)` or `unlinked()`.
BottomSheet {
    id: sheet
    objectName: "reservationSheet"

    signal linked(string reservationId, string label)
    signal unlinked()

    property alias model: reservations

    function openFor(reservationId) {
        reservations.charger(reservationId || "")
        open()
    }

    ReservationPickerModel { id: reservations }

    Column {
        width: parent.width
        spacing: 4
        Label {
            textFormat: Text.PlainText
            width: parent.width
            text: "Lier à une réservation"
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
            elide: Text.ElideRight
        }
        Label {
            textFormat: Text.PlainText
            width: parent.width
            text: "Les ventes seront comptabilisées dans la rentabilité de cet événement"
            font: AppTheme.bodySmall
            color: AppColors.textMuted
            wrapMode: Text.WordWrap
        }
    }

    ItemDelegate {
        objectName: "dissocierReservation"
        Accessible.name: "Dissocier"
        width: parent.width
        visible: reservations.reservationId !== ""
        leftPadding: 4
        onClicked: { sheet.close(); sheet.unlinked() }
        contentItem: RowLayout {
            spacing: 12
            AppIcon { name: "link_off"; size: 22; color: AppColors.error }
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Dissocier"; color: AppColors.error; font: AppTheme.bodyLarge }
        }
    }

    LoadingState {
        width: parent.width
        height: 96
        visible: reservations.loading
    }

    ErrorView {
        objectName: "reservationsErreur"
        width: parent.width
        visible: reservations.erreur !== ""
        title: "Réservations indisponibles"
        message: reservations.erreur
        onRetry: reservations.charger(reservations.reservationId)
    }

    Label {
        objectName: "reservationsVide"
        textFormat: Text.PlainText
        width: parent.width
        visible: !reservations.loading && reservations.erreur === "" && reservations.lignes.length === 0
        text: "Aucune réservation pour l'instant"
        horizontalAlignment: Text.AlignHCenter
        color: AppColors.textMuted
        topPadding: 16
        bottomPadding: 16
    }

    ListView {
        id: list
        objectName: "reservationList"
        width: parent.width
        height: Math.min(contentHeight, 300)
        visible: reservations.lignes.length > 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: reservations.lignes
        ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
        delegate: ItemDelegate {
            id: row
            required property var modelData
            required property int index
            objectName: "reservation_" + index
            Accessible.name: modelData.label
            width: ListView.view.width
            leftPadding: 4
            rightPadding: 8
            onClicked: {
                const ligne = reservations.ligne(index)
                sheet.close()
                sheet.linked(ligne.id, ligne.label)
            }
            contentItem: RowLayout {
                spacing: 12
                AppIcon { name: "calendar"; size: 22; color: AppColors.gold }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: row.modelData.label
                    font: AppTheme.bodyLarge
                    color: AppColors.textPrimary
                    elide: Text.ElideRight
                }
                AppIcon {
                    objectName: "reservationLiee_" + row.index
                    visible: row.modelData.lie
                    name: "check"
                    size: 20
                    color: AppColors.success
                }
            }
        }
    }
}
