import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One customer dispute, opened from a notification or a push message: its
// number as the title ("Litige" until known) and its fields, read only.
PageScaffold {
    id: page
    objectName: "disputeDetailScreen"

    property string disputeId: ""

    title: loader.record.number ? String(loader.record.number) : "Litige"

    LinkedRecordLoader {
        id: loader
        kind: "litige"
        recordId: page.disputeId
    }

    LoadingState {
        anchors.centerIn: parent
        visible: loader.loading
    }

    ErrorView {
        objectName: "disputeError"
        anchors.fill: parent
        visible: !loader.loading && loader.hasError
        title: "Litige indisponible"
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

            SectionTitle { text: "Détails du litige" }
            LinkedRecordFields {
                Layout.fillWidth: true
                fields: loader.fields
            }
        }
    }
}
