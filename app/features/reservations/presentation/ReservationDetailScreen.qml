import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One reservation, opened from a notification or a push message: titled
// with the reference it was opened with until the record has loaded, then
// the record's own fields, read only.
PageScaffold {
    id: page
    objectName: "reservationDetailScreen"

    property string reservationId: ""
    property string reference: "Demande Zelka"

    title: loader.record.reference ? loader.record.reference : reference

    LinkedRecordLoader {
        id: loader
        kind: "reservation"
        recordId: page.reservationId
    }

    LoadingState {
        anchors.centerIn: parent
        visible: loader.loading
    }

    ErrorView {
        objectName: "reservationError"
        anchors.fill: parent
        visible: !loader.loading && loader.hasError
        title: "Réservation indisponible"
        message: loader.error
        onRetry: loader.reload()
    }

    Flickable {
        anchors.fill: parent
        visible: !loader.loading && !loader.hasError
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(page.width)
            y: 24
            width: page.width - 2 * x
            spacing: 12

            SectionTitle { text: "Détails de la réservation" }
            LinkedRecordFields {
                Layout.fillWidth: true
                fields: loader.fields
            }
        }
    }
}
