import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Client de la vente": a customer already served on this device, or a new
// name and phone. The screen that opens it calls openFor(the order's client
// name, or null when it has none) and hears `chosen(nom, tel)` (either may
// be empty; an empty phone means none) or `removed()`.
BottomSheet {
    id: sheet
    objectName: "clientSheet"
    resizable: true
    minHeightRatio: 0.5
    maxHeightRatio: 0.94

    signal chosen(string nom, string tel)
    signal removed()

    property bool aUnClient: false
    property alias model: clients

    function openFor(clientActuel) {
        // An empty name is still a client: only a missing one is none.
        aUnClient = clientActuel !== undefined && clientActuel !== null
        nom.text = ""
        tel.text = ""
        recherche.text = ""
        clients.charger()
        open()
    }

    function choose(client) {
        close()
        chosen(client.nom, client.tel)
    }

    // It opens higher than its lowest resting height.
    onAboutToShow: heightRatio = 0.72

    ClientSelectorModel { id: clients }

    RowLayout {
        width: parent.width
        spacing: 10
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Client de la vente"
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
            elide: Text.ElideRight
        }
        AppButton {
            objectName: "retirerClient"
            visible: sheet.aUnClient
            implicitHeight: 38
            variant: "danger"
            iconName: "person_remove"
            text: "Retirer"
            onClicked: { sheet.close(); sheet.removed() }
        }
    }

    RowLayout {
        width: parent.width
        spacing: 12
        AppTextField {
            id: nom
            objectName: "clientNom"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Nom du client"
            iconName: "person"
            onTextChanged: clients.nom = text
        }
        AppTextField {
            id: tel
            objectName: "clientTel"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Téléphone"
            iconName: "phone"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            onTextChanged: clients.tel = text
        }
    }

    AppButton {
        objectName: "utiliserClient"
        width: parent.width
        iconName: "check"
        text: "Utiliser ce client"
        enabled: clients.utilisable
        onClicked: sheet.choose(clients.saisi())
    }

    AppTextField {
        id: recherche
        objectName: "rechercheClient"
        width: parent.width
        visible: clients.nbClients > 0
        iconName: "search"
        placeholderText: "Rechercher un client déjà servi…"
        onTextChanged: clients.recherche = text
    }

    LoadingState {
        width: parent.width
        height: 96
        visible: clients.chargement
    }

    Label {
        objectName: "clientsErreur"
        textFormat: Text.PlainText
        width: parent.width
        visible: clients.erreur !== ""
        text: clients.erreur
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        color: AppColors.error
        topPadding: 16
    }

    Label {
        textFormat: Text.PlainText
        width: parent.width
        visible: !clients.chargement && clients.erreur === "" && (clients.nbClients === 0 || clients.clients.length === 0)
        text: clients.nbClients === 0 ? "Aucun client enregistré pour l'instant" : "Aucun résultat"
        horizontalAlignment: Text.AlignHCenter
        color: AppColors.textMuted
        topPadding: 24
    }

    Column {
        width: parent.width
        Repeater {
            model: clients.clients
            ItemDelegate {
                id: row
                required property var modelData
                required property int index
                objectName: "client_" + index
                Accessible.name: modelData.titre
                width: parent.width
                leftPadding: 4
                rightPadding: 4
                onClicked: sheet.choose(clients.client(index))
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        width: 40; height: 40; radius: 20
                        color: sheet.tint(AppColors.gold, 0.15)
                        Label {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: row.modelData.initiale
                            font: AppTheme.titleMedium
                            color: AppColors.gold
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: row.modelData.titre
                            font: AppTheme.bodyLarge
                            color: AppColors.textPrimary
                            elide: Text.ElideRight
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            // A customer without a name already shows the phone as title.
                            visible: row.modelData.sousTitre !== "" && row.modelData.sousTitre !== row.modelData.titre
                            text: row.modelData.sousTitre
                            font: AppTheme.bodySmall
                            color: AppColors.textMuted
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }
}
