pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Ajouter un prestataire": who, what they do, their quote and payment
// state. "Ajouter & générer QR" hands the fields on and closes at once; the
// tab stores the provider with its id and provider code.
BottomSheet {
    id: sheet
    objectName: "addPrestataireSheet"
    title: "Ajouter un prestataire"
    property string type: "autre"
    property string statut: "nonPaye"

    signal submitted(var fields)

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }

    function openFor() {
        nom.text = ""; telephone.text = ""; email.text = ""; montant.text = ""; arrivee.text = ""; notes.text = ""
        arrivee.errorText = ""
        type = "autre"
        statut = "nonPaye"
        open()
    }

    primaryText: "Ajouter & générer QR"
    primaryEnabled: nom.text.trim() !== "" && Validators.amount(montant.text) === ""
    onPrimaryClicked: {
        if (nom.text.trim() === "" || !arrivee.validate())
            return
        submitted({ nom: nom.text, type: sheet.type, telephone: telephone.text, email: email.text,
                    montant: montant.text, arrivee: arrivee.text, statut: sheet.statut, notes: notes.text })
        close()
    }

    // As long as the badge prints it whole.
    EventDayField {
        id: nom
        objectName: "prestataireNom"
        width: parent.width
        label: "Nom / Entreprise *"
        iconName: "building"
        maximumLength: EventDayUi.longestProviderName
        helperText: EventDayUi.longestProviderName + " caractères au plus"
    }

    Label { textFormat: Text.PlainText; text: "Type"; font: AppTheme.bodySmall; color: AppColors.textMuted }
    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: EventDayUi.types()
            AbstractButton {
                id: chip
                required property var modelData
                readonly property bool selected: sheet.type === modelData.name
                readonly property color colour: modelData.color
                objectName: "prestataireType_" + modelData.name
                Accessible.name: modelData.label
                implicitHeight: 34
                implicitWidth: chipRow.implicitWidth + 24
                onClicked: sheet.type = modelData.name
                background: Rectangle {
                    radius: height / 2
                    color: chip.selected ? sheet.tint(chip.colour, 0.15) : AppColors.surface
                    border.color: chip.selected ? chip.colour : AppColors.border
                }
                contentItem: Item {
                    RowLayout {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 6
                        AppIcon { name: chip.modelData.icon; size: 15; color: chip.selected ? chip.colour : AppColors.textMuted }
                        Label {
                            textFormat: Text.PlainText
                            text: chip.modelData.label
                            font.pixelSize: 13
                            font.bold: chip.selected
                            color: chip.selected ? chip.colour : AppColors.textMuted
                        }
                    }
                }
            }
        }
    }

    RowLayout {
        width: parent.width
        spacing: 12
        EventDayField { id: telephone; objectName: "prestataireTelephone"; Layout.fillWidth: true; Layout.preferredWidth: 1; label: "Téléphone"; iconName: "phone" }
        EventDayField { id: email; objectName: "prestataireEmail"; Layout.fillWidth: true; Layout.preferredWidth: 1; label: "Email"; iconName: "mail" }
    }
    RowLayout {
        width: parent.width
        spacing: 12
        EventDayField {
            id: montant
            objectName: "prestataireMontant"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            label: "Montant devis (FCFA)"
            iconName: "wallet"
            inputMethodHints: Qt.ImhDigitsOnly
            validator: (value) => Validators.amount(value)
        }
        EventDayField { id: arrivee; objectName: "prestataireArrivee"; Layout.fillWidth: true; Layout.preferredWidth: 1; Layout.alignment: Qt.AlignTop; label: "Arrivée prévue"; iconName: "clock"; timePicker: true }
    }

    Label { textFormat: Text.PlainText; text: "Statut paiement"; font: AppTheme.bodySmall; color: AppColors.textMuted }
    RowLayout {
        width: parent.width
        spacing: 8
        Repeater {
            model: EventDayUi.statuts()
            AbstractButton {
                id: segment
                required property var modelData
                readonly property bool selected: sheet.statut === modelData.name
                readonly property color colour: AppColors[modelData.tone]
                objectName: "prestataireStatut_" + modelData.name
                Accessible.name: modelData.label
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 38
                onClicked: sheet.statut = modelData.name
                background: Rectangle {
                    radius: 10
                    color: segment.selected ? sheet.tint(segment.colour, 0.15) : AppColors.surface
                    border.color: segment.selected ? segment.colour : AppColors.border
                }
                contentItem: Label {
                    textFormat: Text.PlainText
                    text: segment.modelData.label
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    font.bold: segment.selected
                    color: segment.selected ? segment.colour : AppColors.textMuted
                }
            }
        }
    }

    EventDayField { id: notes; objectName: "prestataireNotes"; width: parent.width; label: "Notes (optionnel)"; iconName: "notes" }
}
