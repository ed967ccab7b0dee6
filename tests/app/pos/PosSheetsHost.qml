import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Stands in for the selling screen: holds one order's discount, customer and
// reservation link, opens the sheets with them and keeps what they hand back.
Rectangle {
    id: host
    objectName: "posSheetsHost"
    anchors.fill: parent
    color: AppColors.background

    property real totalBrut: 15000
    property string serveurId: ""
    property var remise: ({})
    // null: no customer; "" is a customer without a name.
    property var clientNom: null
    property string clientTel: ""
    property string reservationId: ""
    property string reservationLabel: ""

    Column {
        x: 24
        y: 24
        spacing: 12
        Label {
            objectName: "hostResume"
            text: "Total brut " + Formats.money(host.totalBrut)
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
        }
        AppButton {
            objectName: "ouvrirRemise"
            text: "Remise"
            onClicked: remiseSheet.openFor(host.totalBrut, host.serveurId, host.remise)
        }
        AppButton {
            objectName: "ouvrirClient"
            text: "Client"
            onClicked: clientSheet.openFor(host.clientNom)
        }
        AppButton {
            objectName: "ouvrirReservation"
            text: "Réservation"
            onClicked: reservationSheet.openFor(host.reservationId)
        }
    }

    RemiseSheet {
        id: remiseSheet
        onApplied: (valeur) => host.remise = valeur
        onRemoved: host.remise = ({})
    }

    ClientSelectorSheet {
        id: clientSheet
        onChosen: (nom, tel) => { host.clientNom = nom; host.clientTel = tel }
        onRemoved: { host.clientNom = null; host.clientTel = "" }
    }

    ReservationSelectorSheet {
        id: reservationSheet
        onLinked: (id, label) => { host.reservationId = id; host.reservationLabel = label }
        onUnlinked: { host.reservationId = ""; host.reservationLabel = "" }
    }
}
