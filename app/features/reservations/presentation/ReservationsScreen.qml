import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Réservations", the main destination. This version lists no reservation
// yet; its app bar already leads to the booking links, through which
// customers' requests arrive here.
PageScaffold {
    id: page
    objectName: "reservationsScreen"
    title: "Réservations"
    // A main destination has no way back; pushed from the dashboard, it has.

    Row {
        parent: page
        x: page.width - width - 12
        y: 8
        z: 2
        spacing: 4
        AppIconButton {
            objectName: "reservationsLinksButton"
            iconName: "link"
            iconColor: AppColors.gold
            toolTip: "Lien de réservation"
            onClicked: Navigator.push("BookingLinkScreen")
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 8
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Bientôt disponible"
            color: AppColors.textMuted
        }
    }
}
