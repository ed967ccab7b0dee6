pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Ajouter un membre": name, role and planned times of a staff member.
// "Ajouter & générer QR" hands the fields on and closes at once; the tab
// stores the member with its id and staff code.
BottomSheet {
    id: sheet
    objectName: "addPersonnelSheet"
    title: "Ajouter un membre"
    property string reservationId: ""
    property string poste: "agentTerrain"

    signal submitted(var fields)

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }

    function openFor(id) {
        reservationId = id
        prenom.text = ""; nom.text = ""; telephone.text = ""; arrivee.text = ""; depart.text = ""
        arrivee.errorText = ""; depart.errorText = ""
        poste = "agentTerrain"
        open()
    }

    primaryText: "Ajouter & générer QR"
    primaryEnabled: nom.text.trim() !== ""
    onPrimaryClicked: {
        // Both times are checked, so that each shows its own message.
        const times = [arrivee.validate(), depart.validate()]
        if (nom.text.trim() === "" || times.includes(false))
            return
        submitted({ nom: nom.text, prenom: prenom.text, telephone: telephone.text, poste: sheet.poste,
                    arrivee: arrivee.text, depart: depart.text })
        close()
    }

    RowLayout {
        width: parent.width
        spacing: 12
        EventDayField { id: prenom; objectName: "personnelPrenom"; Layout.fillWidth: true; Layout.preferredWidth: 1; label: "Prénom"; iconName: "person" }
        EventDayField { id: nom; objectName: "personnelNom"; Layout.fillWidth: true; Layout.preferredWidth: 1; label: "Nom *"; iconName: "person" }
    }
    EventDayField {
        id: telephone
        objectName: "personnelTelephone"
        width: parent.width
        label: "Téléphone"
        iconName: "phone"
        inputMethodHints: Qt.ImhDialableCharactersOnly
    }
    Label { textFormat: Text.PlainText; text: "Poste"; font: AppTheme.bodySmall; color: AppColors.textMuted }
    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: EventDayUi.roles()
            AbstractButton {
                id: chip
                required property var modelData
                readonly property bool selected: sheet.poste === modelData.name
                readonly property color colour: modelData.color
                objectName: "personnelPoste_" + modelData.name
                Accessible.name: modelData.label
                implicitHeight: 34
                implicitWidth: chipLabel.implicitWidth + 28
                onClicked: sheet.poste = modelData.name
                background: Rectangle {
                    radius: height / 2
                    color: chip.selected ? sheet.tint(chip.colour, 0.15) : AppColors.surface
                    border.color: chip.selected ? chip.colour : AppColors.border
                }
                contentItem: Label {
                    id: chipLabel
                    textFormat: Text.PlainText
                    text: chip.modelData.label
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 13
                    font.bold: chip.selected
                    color: chip.selected ? chip.colour : AppColors.textMuted
                }
            }
        }
    }
    RowLayout {
        width: parent.width
        spacing: 12
        EventDayField { id: arrivee; objectName: "personnelArrivee"; Layout.fillWidth: true; Layout.preferredWidth: 1; label: "Arrivée prévue"; iconName: "login"; timePicker: true }
        EventDayField { id: depart; objectName: "personnelDepart"; Layout.fillWidth: true; Layout.preferredWidth: 1; label: "Départ prévu"; iconName: "logout"; timePicker: true }
    }
}
