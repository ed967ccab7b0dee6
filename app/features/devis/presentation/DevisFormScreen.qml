pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Nouveau devis" / "Modifier le devis": the client, the event, the priced
// lines (typed, or picked from the option catalogue) and the conditions.
// Checked when "Enregistrer le devis" is pressed; the page closes once the
// quote is stored, and stays open, with what was typed, when it is not.
PageScaffold {
    id: page
    objectName: "devisFormScreen"
    saving: form.busy
    asksBeforeDiscarding: true
    backIcon: "close"
    title: form.titre

    // A stored quote to edit, or the fields of a new one (from a prospect).
    property string devisId: ""
    property var prefill: null
    // Optional: function (id), called once the quote is stored.
    property var savedAction: null
    // Optional: an object with a `saved(devisId)` signal, told the same (a
    // prospect links the quote made for it).
    property var request: null
    property bool pickingStart: true
    property date pickedDay

    DevisFormModel {
        id: form
        onSaved: (id) => {
            if (typeof page.savedAction === "function")
                page.savedAction(id)
            if (page.request)
                page.request.saved(id)
            page.typedInput = false
            Navigator.pop()
        }
        onOptionsReady: (options) => picker.openWith(options)
        onLoaded: page.fill()
    }
    Component.onCompleted: {
        if (prefill)
            form.prefill = prefill
        if (devisId !== "")
            form.devisId = devisId
        else if (!prefill)
            fill()
    }

    function fill() {
        const i = form.initial
        clientNom.text = i.clientNom
        clientTel.text = i.clientTel
        clientEmail.text = i.clientEmail
        nomEvenement.text = i.nomEvenement
        invites.text = i.nbInvites
        acompte.text = i.acompte
        validite.text = i.validite
        conditions.text = i.conditions
        lines.clear()
        for (const l of form.initialLines)
            lines.append({ d: l.d, q: l.q, p: l.p, origin: l.origin })
        page.typedInput = false
        page.refreshTotal()
    }
    function linesArray() {
        const out = []
        for (let i = 0; i < lines.count; ++i) {
            const l = lines.get(i)
            out.push({ d: l.d, q: l.q, p: l.p, origin: l.origin })
        }
        return out
    }
    property string totalText: ""
    function refreshTotal() { totalText = form.total(linesArray()) }
    function save() {
        form.save({ clientNom: clientNom.text, clientTel: clientTel.text, clientEmail: clientEmail.text,
                    nomEvenement: nomEvenement.text, nbInvites: invites.text, acompte: acompte.text,
                    validite: validite.text, conditions: conditions.text }, linesArray())
    }
    function fieldError(key) { return form.fieldErrors[key] || "" }
    function lineError(index, key) {
        const e = form.lineErrors[index]
        return e ? (e[key] || "") : ""
    }
    function pick(start) {
        pickingStart = start
        const current = start ? form.start : form.end
        datePicker.minimumDate = form.firstDay
        datePicker.maximumDate = form.lastDay
        datePicker.selectedDate = isNaN(current.getTime()) ? new Date() : current
        datePicker.open()
    }

    ListModel { id: lines }

    DatePickerDialog {
        id: datePicker
        objectName: "devisDatePicker"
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
        objectName: "devisTimePicker"
        cancelText: "Annuler"
        property bool took: false
        onAboutToShow: took = false
        onAccepted: (hour, minute) => {
            took = true
            page.typedInput = true
            page.pickingStart ? form.setStart(page.pickedDay, hour, minute) : form.setEnd(page.pickedDay, hour, minute)
        }
        // Dismissed: the picked day at midnight.
        onClosed: if (!took) page.pickingStart ? form.setStart(page.pickedDay, 0, 0) : form.setEnd(page.pickedDay, 0, 0)
    }

    BottomSheet {
        id: picker
        objectName: "cataloguePicker"
        title: "Ajouter des options"
        primaryText: "Ajouter au devis"
        property var options: []
        property var ticked: []
        function openWith(list) { options = list; ticked = []; open() }
        onPrimaryClicked: {
            const chosen = options.filter((o, i) => ticked.indexOf(i) >= 0)
            close()
            if (chosen.length === 0)
                return
            if (lines.count === 1 && lines.get(0).d.trim() === "")
                lines.remove(0)
            for (const o of chosen)
                lines.append({ d: o.nom, q: "1", p: o.prix, origin: -1 })
            page.typedInput = true
            page.refreshTotal()
        }
        Column {
            width: parent.width
            Repeater {
                model: picker.options
                delegate: AbstractButton {
                    id: optionRow
                    required property var modelData
                    required property int index
                    readonly property bool on: picker.ticked.indexOf(index) >= 0
                    objectName: "pickerOption_" + index
                    Accessible.name: modelData.nom
                    width: parent.width
                    implicitHeight: 56
                    onClicked: {
                        const t = picker.ticked.slice()
                        const at = t.indexOf(index)
                        if (at >= 0) t.splice(at, 1); else t.push(index)
                        picker.ticked = t
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        AppIcon { name: optionRow.modelData.icone; size: 22; color: AppColors.gold }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: optionRow.modelData.nom; elide: Text.ElideRight; color: AppColors.textPrimary; font.pixelSize: 14 }
                            Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: optionRow.modelData.detail; elide: Text.ElideRight; color: AppColors.textMuted; font.pixelSize: 12 }
                        }
                        AppCheckBox { checked: optionRow.on; Accessible.name: optionRow.modelData.nom; Material.accent: AppColors.gold; onClicked: optionRow.clicked() }
                    }
                }
            }
        }
    }

    component Heading: SectionTitle { Layout.fillWidth: true; Layout.topMargin: 8; font.bold: true }
    component DateTile: AbstractButton {
        id: tile
        property string label
        property string value
        property bool set: false
        Accessible.name: label
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 56
        background: Rectangle {
            radius: 12
            color: Qt.rgba(AppColors.textPrimary.r, AppColors.textPrimary.g, AppColors.textPrimary.b, 0.03)
            border.color: tile.activeFocus ? AppColors.gold : AppColors.border
        }
        contentItem: ColumnLayout {
            spacing: 2
            Label { Layout.leftMargin: 14; textFormat: Text.PlainText; text: tile.label; font.pixelSize: 11; color: AppColors.textMuted }
            Label { Layout.leftMargin: 14; textFormat: Text.PlainText; text: tile.value; font.pixelSize: 14
                    font.weight: Font.DemiBold; color: tile.set ? AppColors.textPrimary : AppColors.textMuted }
        }
    }
    component Figure: AppTextField {
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop
        checkWhileTyping: false
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeysWithDecimal }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: column.implicitHeight + 32
            flickableDirection: Flickable.VerticalFlick
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: Math.max(Responsive.hPad(flick.width), (flick.width - width) / 2)
                y: 16
                width: Math.min(flick.width - 2 * Responsive.hPad(flick.width), 760)
                spacing: 12

                Heading { text: "CLIENT" }
                AppTextField {
                    id: clientNom
                    objectName: "clientNomField"
                    limite: form.limites.clientNom
                    helperText: form.limites.clientNom + " caractères au plus"
                    Layout.fillWidth: true
                    label: "Nom du client"
                    iconName: "person"
                    checkWhileTyping: false
                    errorText: page.fieldError("clientNom")
                    onTextChanged: form.effacerErreur("clientNom")
                }
                AppTextField {
                    id: clientTel
                    objectName: "clientTelField"
                    limite: form.limites.clientTel
                    helperText: form.limites.clientTel + " caractères au plus"
                    Layout.fillWidth: true
                    label: "Téléphone"
                    iconName: "phone"
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    checkWhileTyping: false
                    errorText: page.fieldError("clientTel")
                    onTextChanged: form.effacerErreur("clientTel")
                }
                AppTextField {
                    id: clientEmail
                    objectName: "clientEmailField"
                    limite: form.limites.clientEmail
                    helperText: form.limites.clientEmail + " caractères au plus"
                    Layout.fillWidth: true
                    label: "Email (optionnel)"
                    iconName: "mail"
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                }

                Heading { text: "ÉVÉNEMENT" }
                AppTextField {
                    id: nomEvenement
                    objectName: "nomEvenementField"
                    limite: form.limites.nomEvenement
                    helperText: form.limites.nomEvenement + " caractères au plus"
                    Layout.fillWidth: true
                    label: "Intitulé de l'événement"
                    iconName: "celebration"
                    checkWhileTyping: false
                    errorText: page.fieldError("nomEvenement")
                    onTextChanged: form.effacerErreur("nomEvenement")
                }
                Label { Layout.bottomMargin: -6; textFormat: Text.PlainText; text: "Type d'événement"
                        font: AppTheme.titleMedium; color: AppColors.textMuted }
                AppComboBox {
                    id: type
                    objectName: "typeField"
                    Layout.fillWidth: true
                    model: form.types
                    textRole: "label"
                    valueRole: "code"
                    iconName: "category"
                    placeholder: "Type d'événement"
                    currentIndex: form.types.findIndex((t) => t.code === form.typeEvenement)
                    onActivated: (index) => { form.typeEvenement = form.types[index].code; page.typedInput = true }
                }
                Figure {
                    id: invites
                    objectName: "invitesField"
                    label: "Nombre d'invités"
                    iconName: "group"
                    errorText: page.fieldError("nbInvites")
                    onTextChanged: form.effacerErreur("nbInvites")
                }
                Label { Layout.bottomMargin: -6; textFormat: Text.PlainText; text: "Espace (optionnel)"
                        font: AppTheme.titleMedium; color: AppColors.textMuted }
                AppComboBox {
                    id: espace
                    objectName: "espaceField"
                    Layout.fillWidth: true
                    model: form.espaces
                    textRole: "label"
                    valueRole: "id"
                    iconName: "building"
                    placeholder: "Espace (optionnel)"
                    currentIndex: form.espaces.findIndex((e) => e.id === form.espaceId)
                    onActivated: (index) => {
                        const e = form.espaces[index]
                        form.choisirEspace(e.id, e.label)
                        page.typedInput = true
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    DateTile { objectName: "debutTile"; label: "Début"; value: form.startLabel; set: !isNaN(form.start.getTime()); onClicked: page.pick(true) }
                    DateTile { objectName: "finTile"; label: "Fin"; value: form.endLabel; set: !isNaN(form.end.getTime()); onClicked: page.pick(false) }
                }

                Heading { text: "PRESTATIONS" }
                Repeater {
                    model: lines
                    delegate: Rectangle {
                        id: lineBox
                        required property int index
                        required property string d
                        required property string q
                        required property string p
                        objectName: "ligne_" + index
                        Layout.fillWidth: true
                        implicitHeight: lineColumn.implicitHeight + 20
                        radius: 12
                        color: "transparent"
                        border.color: AppColors.border
                        ColumnLayout {
                            id: lineColumn
                            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
                            spacing: 6
                            RowLayout {
                                Layout.fillWidth: true
                                TextField {
                                    objectName: "designation_" + lineBox.index
                                    Layout.fillWidth: true
                                    text: lineBox.d
                                    placeholderText: "Désignation (ex : Location salle)"
                                    color: AppColors.textPrimary
                                    placeholderTextColor: AppColors.textMuted
                                    background: Item {}
                                    onTextChanged: if (text !== lineBox.d) { lines.setProperty(lineBox.index, "d", text); page.typedInput = true }
                                }
                                AppIconButton {
                                    objectName: "removeLigne_" + lineBox.index
                                    Accessible.name: "Retirer la ligne"
                                    visible: lines.count >= 2
                                    iconName: "close"
                                    iconColor: AppColors.error
                                    onClicked: { lines.remove(lineBox.index); form.effacerErreurLigne(-1, ""); page.refreshTotal() }
                                }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 10
                                Figure {
                                    objectName: "quantite_" + lineBox.index
                                    Layout.preferredWidth: 1
                                    label: "Qté"
                                    text: lineBox.q
                                    errorText: page.lineError(lineBox.index, "q")
                                    onTextChanged: if (text !== lineBox.q) {
                                        lines.setProperty(lineBox.index, "q", text)
                                        form.effacerErreurLigne(lineBox.index, "q")
                                        page.refreshTotal()
                                    }
                                }
                                Figure {
                                    objectName: "prix_" + lineBox.index
                                    Layout.preferredWidth: 3
                                    label: "Prix unitaire (FCFA)"
                                    text: lineBox.p
                                    errorText: page.lineError(lineBox.index, "p")
                                    onTextChanged: if (text !== lineBox.p) {
                                        lines.setProperty(lineBox.index, "p", text)
                                        form.effacerErreurLigne(lineBox.index, "p")
                                        page.refreshTotal()
                                    }
                                }
                            }
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    AppButton {
                        objectName: "addLigneButton"
                        variant: "text"
                        iconName: "add"
                        text: "Ligne"
                        onClicked: { lines.append({ d: "", q: "1", p: "", origin: -1 }); page.refreshTotal() }
                    }
                    AppButton {
                        objectName: "fromCatalogueButton"
                        variant: "text"
                        tone: AppColors.info
                        iconName: "cart"
                        text: "Depuis le catalogue"
                        onClicked: form.chargerOptions()
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 56
                    radius: 12
                    color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.08)
                    border.color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.3)
                    RowLayout {
                        anchors { fill: parent; leftMargin: 14; rightMargin: 14 }
                        Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: "Montant total"; color: AppColors.textMuted; font.pixelSize: 14 }
                        Label { objectName: "devisFormTotal"; textFormat: Text.PlainText; text: page.totalText; color: AppColors.gold; font.pixelSize: 20; font.bold: true }
                    }
                }

                Heading { text: "CONDITIONS" }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Figure { id: acompte; objectName: "acompteField"; label: "Acompte (%)"; iconName: "percent"; errorText: page.fieldError("acompte")
                             onTextChanged: form.effacerErreur("acompte") }
                    Figure { id: validite; objectName: "validiteField"; label: "Validité (jours)"; iconName: "clock"; errorText: page.fieldError("validite")
                             onTextChanged: form.effacerErreur("validite") }
                }
                Label {
                    Layout.bottomMargin: -6
                    textFormat: Text.PlainText
                    text: "Conditions particulières"
                    font: AppTheme.titleMedium
                    color: conditions.activeFocus ? AppColors.gold : AppColors.textMuted
                }
                TextArea {
                    id: conditions
                    objectName: "conditionsField"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(implicitHeight, 110)
                    wrapMode: TextArea.Wrap
                    // Its own background drops the style's inset: the text
                    // keeps off the frame as the fields' texts do.
                    padding: 12
                    font: AppTheme.bodyLarge
                    color: AppColors.textPrimary
                    onTextChanged: if (activeFocus) page.typedInput = true
                    background: Rectangle {
                        radius: 12
                        color: Qt.rgba(AppColors.textPrimary.r, AppColors.textPrimary.g, AppColors.textPrimary.b, 0.03)
                        border.width: conditions.activeFocus ? 2 : 1
                        border.color: conditions.activeFocus ? AppColors.gold : AppColors.border
                    }
                }
            }
        }

        AppButton {
            objectName: "saveDevisButton"
            Layout.fillWidth: true
            Layout.margins: 12
            Layout.leftMargin: Responsive.hPad(page.width)
            Layout.rightMargin: Responsive.hPad(page.width)
            implicitHeight: 52
            iconName: "check"
            text: "Enregistrer le devis"
            busy: form.busy
            onClicked: page.save()
        }
    }
}
