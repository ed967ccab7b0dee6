pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Nouvelle réservation": the space, the client, the event, its start and
// end, the guests and the amounts. Checked only when "Créer" is pressed;
// sent at once, or kept in the offline queue when the back end cannot be
// reached. It only creates.
PageScaffold {
    id: page
    asksBeforeDiscarding: true
    objectName: "reservationFormScreen"
    saving: form.busy
    title: "Nouvelle réservation"
    backIcon: "close"

    // Given by the list that opens the form: it alone hears the outcome.
    property ReservationPageRequest request: null
    // Which tile the pickers are choosing for, and the day picked.
    property bool pickingStart: true
    property date pickedDay

    ReservationForm {
        id: form
        request: page.request
        Component.onCompleted: loadEspaces()
        onCreated: Navigator.pop()
    }

    function fields() {
        return {
            espaceId: espace.currentIndex >= 0 ? espace.currentValue : "",
            clientNom: clientNom.text, clientTelephone: telephone.text, clientEmail: email.text,
            typeEvenement: type.currentIndex >= 0 ? type.currentValue : "",
            nomEvenement: nomEvenement.text, nbInvites: invites.text, montantTotal: total.text,
            acompteVerse: acompte.text, notes: notes.text
        }
    }
    function submit() { form.submit(fields()) }

    // Back from making a space: the list is read again.
    StackView.onActivated: {
        if (form.aucunEspace !== "")
            form.loadEspaces()
    }
    function errorOf(key) { return form.fieldErrors[key] || "" }
    function pick(start) {
        pickingStart = start
        const current = start ? form.start : form.end
        datePicker.minimumDate = form.firstDay
        datePicker.maximumDate = form.lastDay
        datePicker.selectedDate = isNaN(current.getTime()) ? new Date() : current
        datePicker.open()
    }

    DatePickerDialog {
        id: datePicker
        objectName: "reservationDatePicker"
        cancelText: "Annuler"
        onAccepted: (day) => {
            page.pickedDay = day
            const current = page.pickingStart ? form.start : form.end
            const initial = isNaN(current.getTime()) ? new Date() : current
            timePicker.hour = initial.getHours()
            timePicker.minute = initial.getMinutes()
            timePicker.open()
        }
    }
    TimePickerDialog {
        id: timePicker
        objectName: "reservationTimePicker"
        cancelText: "Annuler"
        onAccepted: (hour, minute) => page.pickingStart ? form.setStart(page.pickedDay, hour, minute)
                                                        : form.setEnd(page.pickedDay, hour, minute)
    }

    AppButton {
        objectName: "createTopButton"
        parent: page
        x: page.width - width - 12
        y: 4
        z: 2
        variant: "text"
        text: "Créer"
        font.pixelSize: 15
        font.bold: true
        busy: form.busy
        busyHidesText: true
        spinnerSize: 18
        onClicked: page.submit()
    }

    component Heading: SectionTitle { Layout.fillWidth: true; Layout.topMargin: 6; font.bold: true }
    component DateTile: AbstractButton {
        id: tile
        property string label
        property string value
        Accessible.name: label
        Layout.fillWidth: true
        implicitHeight: 56
        background: Rectangle {
            radius: 12
            color: Qt.rgba(AppColors.textPrimary.r, AppColors.textPrimary.g, AppColors.textPrimary.b, 0.03)
            border.color: tile.activeFocus ? AppColors.gold : AppColors.border
        }
        contentItem: RowLayout {
            spacing: 12
            AppIcon { Layout.leftMargin: 14; name: "clock"; size: 20; color: AppColors.textMuted }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.label; font.pixelSize: 11; color: AppColors.textMuted }
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.value; font.pixelSize: 14; font.weight: Font.DemiBold; color: AppColors.textPrimary }
            }
            AppIcon { Layout.rightMargin: 12; name: "chevron_right"; size: 18; color: AppColors.textMuted }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: form.loadingEspaces
        running: visible
        Material.accent: AppColors.gold
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !form.loadingEspaces
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        flickableDirection: Flickable.VerticalFlick
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Math.max(Responsive.hPad(flick.width), (flick.width - width) / 2)
            y: 16
            width: Math.min(flick.width - 2 * Responsive.hPad(flick.width), 760)
            spacing: 12

            Heading { text: "Espace" }
            AppComboBox {
                id: espace
                objectName: "espaceField"
                Layout.fillWidth: true
                model: form.espaces
                textRole: "label"
                valueRole: "id"
                currentIndex: -1
                // Nothing is chosen for the user: a list that arrives would
                // otherwise select its first space.
                onCountChanged: Qt.callLater(() => espace.currentIndex = -1)
                iconName: "building"
                placeholder: "Espace événementiel"
                hasError: page.errorOf("espaceId") !== ""
            }
            Label {
                objectName: "espaceFieldError"
                textFormat: Text.PlainText
                visible: page.errorOf("espaceId") !== ""
                text: page.errorOf("espaceId")
                font: AppTheme.bodySmall
                color: AppColors.error
            }
            // No space to choose: how to make one; it shows here on return.
            Label {
                textFormat: Text.PlainText
                objectName: "aucunEspace"
                Layout.fillWidth: true
                visible: form.aucunEspace !== ""
                text: form.aucunEspace
                wrapMode: Text.WordWrap
                font: AppTheme.bodySmall
                color: AppColors.textMuted
            }
            AppButton {
                objectName: "creerEspaceButton"
                visible: form.aucunEspace !== ""
                variant: "text"
                iconName: "add"
                text: "Créer un espace"
                onClicked: Navigator.push("EspaceFormScreen", {})
            }

            Heading { text: "Client" }
            AppTextField {
                id: clientNom
                objectName: "clientNomField"
                limite: TextBounds.of("POST /vovad/reservations", "clientNom")
                Layout.fillWidth: true
                label: "Nom du client"
                iconName: "person"
                errorText: page.errorOf("clientNom")
                checkWhileTyping: false
            }
            AppTextField {
                id: telephone
                objectName: "telephoneField"
                limite: TextBounds.of("POST /vovad/reservations", "clientTelephone")
                Layout.fillWidth: true
                label: "Téléphone"
                iconName: "phone"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                input.validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                errorText: page.errorOf("clientTelephone")
                checkWhileTyping: false
            }
            AppTextField {
                id: email
                objectName: "emailField"
                limite: TextBounds.of("POST /vovad/reservations", "clientEmail")
                Layout.fillWidth: true
                label: "Email (optionnel)"
                iconName: "mail"
                inputMethodHints: Qt.ImhEmailCharactersOnly
                errorText: page.errorOf("clientEmail")
                checkWhileTyping: false
            }

            Heading { text: "Événement" }
            AppComboBox {
                id: type
                objectName: "typeField"
                Layout.fillWidth: true
                model: ReservationsUi.typeOptions()
                textRole: "label"
                valueRole: "code"
                currentIndex: -1
                iconName: "category"
                placeholder: "Type d'événement"
                hasError: page.errorOf("typeEvenement") !== ""
            }
            Label {
                objectName: "typeFieldError"
                textFormat: Text.PlainText
                visible: page.errorOf("typeEvenement") !== ""
                text: page.errorOf("typeEvenement")
                font: AppTheme.bodySmall
                color: AppColors.error
            }
            AppTextField {
                id: nomEvenement
                objectName: "nomEvenementField"
                limite: TextBounds.of("POST /vovad/reservations", "nomEvenement")
                Layout.fillWidth: true
                label: "Nom de l'événement"
                iconName: "celebration"
                errorText: page.errorOf("nomEvenement")
                checkWhileTyping: false
            }

            Heading { text: "Dates & horaires" }
            DateTile {
                objectName: "debutTile"
                label: "Début"
                value: form.startLabel
                onClicked: page.pick(true)
            }
            DateTile {
                objectName: "finTile"
                label: "Fin"
                value: form.endLabel
                onClicked: page.pick(false)
            }

            Heading { text: "Participants & finances" }
            AppTextField {
                id: invites
                objectName: "invitesField"
                Layout.fillWidth: true
                label: "Nombre d'invités"
                iconName: "hash"
                inputMethodHints: Qt.ImhDigitsOnly
                input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeys }
                errorText: page.errorOf("nbInvites")
                checkWhileTyping: false
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                AppTextField {
                    id: total
                    objectName: "totalField"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    label: "Montant total (FCFA)"
                    iconName: "hash"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeysWithPoint }
                    errorText: page.errorOf("montantTotal")
                    checkWhileTyping: false
                }
                AppTextField {
                    id: acompte
                    objectName: "acompteField"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    label: "Acompte (FCFA)"
                    iconName: "hash"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeysWithPoint }
                    errorText: page.errorOf("acompteVerse")
                    checkWhileTyping: false
                }
            }

            Heading { text: "Notes" }
            // Three lines to start with, growing up to five, then scrolling;
            // labelled and marked like the one-line fields above it.
            Label {
                textFormat: Text.PlainText
                // As close to its box as a one-line field's label is.
                Layout.bottomMargin: -6
                text: "Notes internes (optionnel)"
                font: AppTheme.titleMedium
                color: notes.activeFocus ? AppColors.gold : AppColors.textMuted
            }
            ScrollView {
                Layout.fillWidth: true
                readonly property real chrome: notes.topPadding + notes.bottomPadding
                Layout.preferredHeight: Math.min(Math.max(notes.implicitHeight, 3 * lines.lineSpacing + chrome),
                                                 5 * lines.lineSpacing + chrome)
                TextArea {
                    id: notes
                    objectName: "notesField"
                    // Typed by the user (a binding never gives it focus): the form asks before losing it.
                    onTextChanged: if (activeFocus) page.typedInput = true
                    wrapMode: TextArea.Wrap
                    font: AppTheme.bodyLarge
                    color: AppColors.textPrimary
                    leftPadding: 44
                    rightPadding: 14
                    topPadding: 13
                    bottomPadding: 13
                    topInset: 0
                    bottomInset: 0
                    selectByMouse: true
                    background: Rectangle {
                        radius: 12
                        color: Qt.rgba(AppColors.textPrimary.r, AppColors.textPrimary.g, AppColors.textPrimary.b, 0.03)
                        border.width: notes.activeFocus ? 2 : 1
                        border.color: notes.activeFocus ? AppColors.gold : AppColors.border
                        // Beside the first line, where a one-line field has it.
                        AppIcon {
                            objectName: "notesFieldIcon"
                            x: 14
                            y: notes.topPadding + (lines.height - height) / 2
                            name: "notes"
                            size: 20
                            color: notes.activeFocus ? AppColors.gold : AppColors.textMuted
                        }
                    }
                }
                FontMetrics { id: lines; font: notes.font }
            }

            Rectangle {
                objectName: "formError"
                Layout.fillWidth: true
                visible: form.error !== ""
                implicitHeight: errorRow.implicitHeight + 24
                radius: 12
                color: Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.10)
                border.color: Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.4)
                RowLayout {
                    id: errorRow
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                    spacing: 10
                    AppIcon { Layout.alignment: Qt.AlignTop; name: "error"; color: AppColors.error; size: 18 }
                    Label {
                        objectName: "formErrorText"
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: form.error
                        color: AppColors.error
                        wrapMode: Text.WordWrap
                    }
                }
            }

            AppButton {
                objectName: "createReservationButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                iconName: "check"
                text: "Créer la réservation"
                busy: form.busy
                spinnerSize: 18
                onClicked: page.submit()
            }
        }
    }
}
