pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Creates a prospect or edits one: the contact, the wished event and where
// the prospect came from. The stage, the loss reason, the quote and the
// follow-up date belong to the detail screen and are left as they are.
PageScaffold {
    id: page
    objectName: "prospectFormScreen"
    property string prospectId: ""
    // The values the form opened with (a new prospect's id and creation
    // instant are those of the opening).
    property var base: crm.formulaire(prospectId)
    title: base.nouveau ? "Nouveau prospect" : "Modifier"
    backIcon: "close"
    asksBeforeDiscarding: true

    property string espaceId: base.espaceId
    property string espaceNom: base.espaceNom
    property var dateSouhaitee: base.dateSouhaitee
    // The fill of the app's text fields and dropdowns.
    readonly property color fieldFill: Qt.rgba(AppColors.textPrimary.r, AppColors.textPrimary.g,
                                               AppColors.textPrimary.b, 0.03)

    readonly property var espaces: espacesWatch.hasValue && !espacesWatch.hasError ? espacesWatch.value : []
    readonly property var espaceChoices: {
        const out = [{ id: "", nom: "À définir" }]
        for (let i = 0; i < espaces.length; ++i)
            out.push({ id: String(espaces[i].id), nom: espaces[i].nom ? String(espaces[i].nom) : "—" })
        return out
    }

    ProviderWatcher { id: espacesWatch; provider: "espacesProvider" }
    ProspectsModel {
        id: crm
        objectName: "prospectFormModel"
        onSaved: (id) => { page.saving = false; page.typedInput = false; Navigator.pop() }
        onSaveFailed: page.saving = false
    }

    function fields() {
        return {
            createdAt: base.createdAt,
            nom: nom.text, telephone: tel.text, email: email.text,
            nomEvenement: nomEvenement.text, notes: notes.text, budget: budget.text,
            typeEvenement: type.currentIndex >= 0 ? crm.typesEvenement[type.currentIndex].name : "mariage",
            source: source.currentIndex >= 0 ? crm.sources[source.currentIndex].name : "autre",
            espaceId: espaceId, espaceNom: espaceNom,
            dateSouhaitee: dateSouhaitee ? dateSouhaitee : null
        }
    }
    function save() {
        const problems = crm.verifier(fields())
        nom.errorText = problems.nom || ""
        budget.errorText = problems.budget || ""
        if (Object.keys(problems).length > 0 || saving)
            return
        saving = true
        crm.enregistrer(base.id, fields(), base)
    }
    function indexOf(list, name) {
        for (let i = 0; i < list.length; ++i)
            if (list[i].name === name)
                return i
        return -1
    }

    DatePickerDialog {
        id: datePicker
        objectName: "dateSouhaiteePicker"
        okText: "OK"
        cancelText: "Annuler"
        onAccepted: (date) => { page.dateSouhaitee = date; page.typedInput = true }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.bottomMargin: bar.height
        contentHeight: form.implicitHeight + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            readonly property real pad: Responsive.hPad(flick.width)
            x: pad
            y: 16
            width: flick.width - 2 * pad
            spacing: 12

            SectionTitle { text: "CONTACT" }
            AppTextField {
                id: nom
                objectName: "prospectNom"
                limite: TextBounds.of("POST /vovad/reservations", "clientNom")
                Layout.fillWidth: true
                label: "Nom du contact"
                iconName: "person"
                checkWhileTyping: false
                text: page.base.nom
            }
            AppTextField {
                id: tel
                objectName: "prospectTel"
                limite: TextBounds.of("POST /vovad/reservations", "clientTelephone")
                Layout.fillWidth: true
                label: "Téléphone (WhatsApp)"
                iconName: "phone"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                text: page.base.telephone
            }
            AppTextField {
                id: email
                objectName: "prospectEmail"
                limite: TextBounds.of("POST /vovad/reservations", "clientEmail")
                Layout.fillWidth: true
                label: "Email (optionnel)"
                iconName: "mail"
                inputMethodHints: Qt.ImhEmailCharactersOnly
                text: page.base.email
            }

            SectionTitle { text: "DEMANDE" }
            AppTextField {
                id: nomEvenement
                objectName: "prospectNomEvenement"
                limite: TextBounds.of("POST /vovad/reservations", "nomEvenement")
                Layout.fillWidth: true
                label: "Événement souhaité"
                iconName: "celebration"
                text: page.base.nomEvenement
            }
            Label { textFormat: Text.PlainText; text: "Type d'événement"; color: AppColors.textMuted; font: AppTheme.titleMedium }
            AppComboBox {
                id: type
                objectName: "prospectType"
                Layout.fillWidth: true
                iconName: "category"
                model: crm.typesEvenement
                textRole: "label"
                // A stored key outside the table shows nothing and stays
                // unless another is picked.
                currentIndex: page.indexOf(crm.typesEvenement, page.base.typeEvenement)
                placeholder: page.base.typeEvenement
                onActivated: page.typedInput = true
            }
            Label { textFormat: Text.PlainText; text: "Espace visé (optionnel)"; color: AppColors.textMuted; font: AppTheme.titleMedium }
            AppComboBox {
                id: espace
                objectName: "prospectEspace"
                Layout.fillWidth: true
                iconName: "building"
                model: page.espaceChoices
                textRole: "nom"
                // A stored space missing from the loaded ones keeps its name.
                currentIndex: {
                    for (let i = 0; i < page.espaceChoices.length; ++i)
                        if (page.espaceChoices[i].id === page.espaceId)
                            return i
                    return -1
                }
                placeholder: page.espaceNom !== "" ? page.espaceNom : "À définir"
                onActivated: (index) => {
                    page.espaceId = page.espaceChoices[index].id
                    page.espaceNom = index === 0 ? "" : page.espaceChoices[index].nom
                    page.typedInput = true
                }
            }
            Rectangle {
                id: dateField
                objectName: "prospectDate"
                Accessible.role: Accessible.Button
                Accessible.name: "Date souhaitée"
                Accessible.onPressAction: dateField.choisir()
                function choisir() {
                    const now = new Date()
                    datePicker.minimumDate = new Date(now.getFullYear() - 1, 0, 1)
                    datePicker.maximumDate = new Date(now.getFullYear() + 3, 0, 1)
                    datePicker.selectedDate = page.dateSouhaitee ? page.dateSouhaitee : now
                    datePicker.open()
                }
                Layout.fillWidth: true
                implicitHeight: 48
                radius: 12
                color: page.fieldFill
                border.color: AppColors.border
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 6
                    spacing: 10
                    AppIcon { name: "calendar"; size: 20; color: AppColors.textMuted }
                    Label {
                        objectName: "prospectDateText"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: page.dateSouhaitee ? Qt.formatDate(page.dateSouhaitee, "dd/MM/yyyy")
                                                 : "Date souhaitée (optionnel)"
                        color: page.dateSouhaitee ? AppColors.textPrimary : AppColors.textMuted
                    }
                    AppIconButton {
                        objectName: "prospectDateClear"
                        visible: !!page.dateSouhaitee
                        iconName: "close"
                        iconSize: 16
                        toolTip: "Effacer la date"
                        onClicked: { page.dateSouhaitee = null; page.typedInput = true }
                    }
                }
                TapHandler { onTapped: dateField.choisir() }
            }
            AppTextField {
                id: budget
                objectName: "prospectBudget"
                Layout.fillWidth: true
                label: "Budget estimé (FCFA)"
                iconName: "savings"
                checkWhileTyping: false
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeysWithPoint }
                text: page.base.budget
            }

            SectionTitle { text: "SUIVI" }
            Label { textFormat: Text.PlainText; text: "Source du prospect"; color: AppColors.textMuted; font: AppTheme.titleMedium }
            AppComboBox {
                id: source
                objectName: "prospectSource"
                Layout.fillWidth: true
                iconName: "send"
                model: crm.sources
                textRole: "label"
                currentIndex: page.indexOf(crm.sources, page.base.source)
                onActivated: page.typedInput = true
            }
            Label { textFormat: Text.PlainText; text: "Notes"; color: AppColors.textMuted; font: AppTheme.titleMedium }
            TextArea {
                id: notes
                objectName: "prospectNotes"
                Layout.fillWidth: true
                // Three lines of text before it grows.
                Layout.minimumHeight: 3 * font.pixelSize * 1.5 + topPadding + bottomPadding
                textFormat: TextEdit.PlainText
                // Its own background drops the style's inset.
                padding: 12
                wrapMode: TextEdit.Wrap
                color: AppColors.textPrimary
                text: page.base.notes
                background: Rectangle {
                    radius: 12
                    color: page.fieldFill
                    border.width: notes.activeFocus ? 2 : 1
                    border.color: notes.activeFocus ? AppColors.gold : AppColors.border
                }
                onTextChanged: if (activeFocus) page.typedInput = true
            }
        }
    }

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 52 + 24
        color: AppColors.surface
        Rectangle { width: parent.width; height: 1; color: AppColors.border }
        AppButton {
            objectName: "prospectSave"
            anchors.fill: parent
            anchors.margins: 12
            text: "Enregistrer"
            iconName: "check"
            busy: page.saving
            onClicked: page.save()
        }
    }
}
