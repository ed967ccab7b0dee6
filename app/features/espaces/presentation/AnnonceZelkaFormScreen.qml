pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Nouvelle annonce Zelka" in five steps: photos, sheet, place, price, then
// a summary to publish or save offline. Its own frame rather than
// PageScaffold; like every form, no way back leaves it while its save runs
// (`saving`, which the app root's back keys read too).
Item {
    id: page
    objectName: "annonceFormScreen"
    property string title: "Nouvelle annonce Zelka"
    property int step: 0
    property var photos: []
    property var equipements: []
    property string stepError: ""
    property var fields: ({ nom: "", type: "", description: "", capaciteMin: "", capaciteMax: "", superficie: "",
                            reglesInternes: "", videoUrl: "", commune: "", quartier: "", adresse: "",
                            horaireOuverture: "08:00", horaireFermeture: "02:00", formule: "", tarifType: "soiree",
                            prix: "", heures: "8", cautionMontant: "", acomptePourcentage: "50", delaiAnnulationHeures: "48" })
    readonly property var titles: [["Galerie de l’annonce", "Jusqu’à 12 photos. La première est la couverture affichée sur Zelka ; touchez une photo pour la mettre en couverture."],
                                   ["Fiche de l’annonce", "Ce que les visiteurs de Zelka liront en premier."],
                                   ["Où se trouve l’espace ?", "La commune et le quartier servent à la recherche sur Zelka."],
                                   ["Formule et prix", "Le prix « à partir de » affiché sur Zelka. D’autres formules s’ajoutent ensuite depuis la fiche."],
                                   ["Vérifiez avant de publier", "L’annonce sera visible sur zelka dès la publication. Vous pourrez la mettre hors ligne à tout moment."]]

    function set(key, value) { const f = Object.assign({}, fields); f[key] = value; fields = f }
    function next() {
        stepError = EspacesUi.annonceStepMessage(step, fields, photos.length)
        if (stepError === "")
            step += 1
        else
            Qt.callLater(flick.revealError)
    }
    function submit(publish) {
        const failing = EspacesUi.firstFailingStep(fields, photos.length)
        if (failing >= 0) {
            step = failing
            stepError = EspacesUi.annonceStepMessage(failing, fields, photos.length)
            Qt.callLater(flick.revealError)
            return
        }
        stepError = ""
        writer.createAnnonce(fields, equipements, photos, publish)
    }
    function toggleEquipement(label, on) {
        const list = equipements.filter(e => e !== label)
        if (on) list.push(label)
        equipements = list
    }
    function places() { return [fields.quartier.trim(), fields.commune.trim()].filter(p => p !== "").join(", ") }

    readonly property bool saving: writer.busy
    function close() { if (Navigator.retourPermis(page)) Navigator.pop() }
    Keys.onEscapePressed: close()

    EspaceWriter {
        id: writer
        // A refused creation shows in the same error box as the step rules,
        // and goes away like them when the user moves between steps.
        onChanged: if (!busy && error !== "") page.stepError = error
        onAnnonceCreated: (snack, warning, published) => {
            Shell.showSnackTone(snack, warning ? "warning" : published ? "success" : "muted", warning ? 6000 : 4000)
            EspacesUi.reloadList()
            EspacesUi.created("zelka")
            Navigator.pop()
        }
    }
    EspacePhotoSourceSheet { id: photoSource; onPicked: (paths) => page.photos = page.photos.concat(paths).slice(0, 12) }
    function addPhotos() {
        photoSource.remaining = 12 - photos.length
        photoSource.open()
    }

    // A text of several lines, styled like the one-line fields: `minLines`
    // high at first, growing to `maxLines`, then scrolling.
    component LinesField: ScrollView {
        id: lines
        property int minLines: 1
        property int maxLines: 1
        property alias text: area.text
        // Cuts the text at `max` characters where it was typed past them.
        function limit(max) { if (area.length > max) area.remove(max, area.length) }
        readonly property real frame: area.topPadding + area.bottomPadding
        implicitHeight: Math.min(Math.max(area.implicitHeight, minLines * metrics.lineSpacing + frame),
                                 maxLines * metrics.lineSpacing + frame)
        FontMetrics { id: metrics; font: area.font }
        TextArea {
            id: area
            wrapMode: TextArea.Wrap
            color: AppColors.textPrimary
            font: AppTheme.bodyLarge
            leftPadding: 14; rightPadding: 14; topPadding: 13; bottomPadding: 13
            topInset: 0; bottomInset: 0
            selectByMouse: true
            selectedTextColor: "white"
            selectionColor: AppColors.gold
            background: Rectangle {
                radius: 12
                color: Qt.rgba(AppColors.textPrimary.r, AppColors.textPrimary.g, AppColors.textPrimary.b, 0.03)
                border.width: area.activeFocus ? 2 : 1
                border.color: area.activeFocus ? AppColors.gold : AppColors.border
            }
        }
    }

    Rectangle { anchors.fill: parent; color: AppColors.background }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 56
            color: AppTheme.appBarBackground
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 12
                spacing: 4
                AppIconButton {
                    objectName: "annonceClose"
                    Accessible.name: "Fermer"
                    iconName: "close"
                    iconColor: AppColors.textPrimary
                    enabled: !writer.busy
                    onClicked: page.close()
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: page.title
                    font: AppTheme.appBarTitle
                    color: AppColors.textPrimary
                    elide: Text.ElideRight
                }
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
        }

        AnnonceSteps {
            Layout.fillWidth: true
            Layout.margins: 16
            current: page.step
            locked: writer.busy
            onBack: (s) => { page.step = s; page.stepError = "" }
        }

        Flickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: body.implicitHeight + 32
            clip: true
            // A new step starts at its top; a message below a long step
            // is brought into view, or "Continuer" would seem to do nothing.
            Connections {
                target: page
                function onStepChanged() { flick.contentY = 0 }
            }
            function revealError() { flick.contentY = Math.max(0, flick.contentHeight - flick.height) }

            ColumnLayout {
                id: body
                x: Responsive.hPad(parent.width)
                width: Math.min(parent.width - 2 * x, 760)
                spacing: 12

                Label { textFormat: Text.PlainText; text: page.titles[page.step][0]; font: AppTheme.titleLarge; color: AppColors.textPrimary }
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: page.titles[page.step][1]; wrapMode: Text.WordWrap; font: AppTheme.bodySmall; color: AppColors.textMuted }

                // Step 0: photos.
                GridLayout {
                    visible: page.step === 0
                    Layout.fillWidth: true
                    columns: 3
                    columnSpacing: 8
                    rowSpacing: 8
                    Repeater {
                        model: page.photos
                        Item {
                            id: photo
                            required property string modelData
                            required property int index
                            Layout.fillWidth: true
                            Layout.preferredHeight: width
                            Rectangle { anchors.fill: parent; color: AppColors.surface; radius: 10 }
                            Image { anchors.fill: parent; source: "file://" + photo.modelData; fillMode: Image.PreserveAspectCrop; asynchronous: true; sourceSize.width: 300; sourceSize.height: 300 }
                            MouseArea {
                                objectName: "annoncePhoto_" + photo.index
                                Accessible.role: Accessible.Button
                                Accessible.name: "Photo " + (photo.index + 1) + " en couverture"
                                Accessible.onPressAction: clicked(null)
                                anchors.fill: parent
                                onClicked: { const p = page.photos.slice(); p.splice(photo.index, 1); p.unshift(photo.modelData); page.photos = p }
                            }
                            // Solid, so that it reads over any photo.
                            Rectangle {
                                objectName: "annonceCoverBadge"
                                visible: photo.index === 0
                                anchors { left: parent.left; bottom: parent.bottom; margins: 6 }
                                width: coverLabel.implicitWidth + 16; height: 22; radius: 11
                                color: AppColors.gold
                                Label { textFormat: Text.PlainText; id: coverLabel; anchors.centerIn: parent; text: "Couverture"; font.pixelSize: 11; font.bold: true; color: "white" }
                            }
                            // A small dark disc: the cross reads over any photo.
                            Rectangle {
                                objectName: "annonceRemovePhoto_" + photo.index
                                anchors { top: parent.top; right: parent.right; margins: 6 }
                                width: 26; height: 26; radius: 13
                                color: Qt.rgba(0, 0, 0, 0.6)
                                AppIcon { anchors.centerIn: parent; name: "close"; color: "white"; size: 16 }
                                MouseArea { Accessible.role: Accessible.Button; Accessible.name: "Retirer la photo " + (photo.index + 1); Accessible.onPressAction: clicked(null); anchors.fill: parent; onClicked: { const p = page.photos.slice(); p.splice(photo.index, 1); page.photos = p } }
                            }
                        }
                    }
                    Rectangle {
                        objectName: "annonceAddPhotos"
                        Accessible.role: Accessible.Button
                        Accessible.name: "Ajouter des photos"
                        Accessible.onPressAction: page.addPhotos()
                        visible: page.photos.length < 12
                        Layout.fillWidth: true
                        Layout.preferredHeight: width
                        radius: 10
                        color: "transparent"
                        border.color: AppColors.border
                        Column { anchors.centerIn: parent; AppIcon { name: "camera"; color: AppColors.gold; size: 26 } Label { textFormat: Text.PlainText; text: "Ajouter"; color: AppColors.textMuted } }
                        TapHandler { onTapped: page.addPhotos() }
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    visible: page.step === 0
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: page.photos.length + "/12 photos · conseillé : 6 photos ou plus (salle, extérieur, décoration, parking…)"
                    font: AppTheme.bodySmall
                    color: AppColors.textMuted
                }

                // Step 1: the sheet.
                ColumnLayout {
                    visible: page.step === 1
                    Layout.fillWidth: true
                    spacing: 10
                    AppTextField { objectName: "annonceNom"; Layout.fillWidth: true; label: "Nom de l’espace"; limite: TextBounds.of("POST /vovad/espaces", "nom"); onTextEdited: page.set("nom", text) }
                    // Captioned like the text fields: the caption stays once a type is chosen.
                    Label { textFormat: Text.PlainText; text: "Type d’espace"; font: AppTheme.titleMedium; color: AppColors.textMuted }
                    AppComboBox {
                        objectName: "annonceType"
                        Layout.fillWidth: true
                        Layout.topMargin: -8
                        model: EspacesUi.typeOptions()
                        textRole: "label"; valueRole: "code"; currentIndex: -1
                        placeholder: "—"
                        onActivated: page.set("type", currentValue)
                    }
                    Label { textFormat: Text.PlainText; text: "Description (30 caractères min.)"; font: AppTheme.titleMedium; color: AppColors.textMuted }
                    LinesField {
                        objectName: "annonceDescription"
                        Layout.fillWidth: true
                        minLines: 4
                        maxLines: 8
                        onTextChanged: { limit(2000); page.set("description", text) }
                    }
                    Label { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; text: page.fields.description.length + "/2000"; font: AppTheme.bodySmall; color: AppColors.textMuted }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: [["capaciteMin", "Capacité min."], ["capaciteMax", "Capacité max."], ["superficie", "Surface m²"]]
                            AppTextField {
                                id: figureField
                                required property var modelData
                                objectName: "annonce_" + modelData[0]
                                Layout.fillWidth: true
                                label: modelData[1]
                                input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeys }
                                errorText: EspacesUi.figureProblem(figureField.modelData[0], text)
                                checkWhileTyping: false
                                onTextEdited: page.set(figureField.modelData[0], text)
                            }
                        }
                    }
                    Label { textFormat: Text.PlainText; text: "Équipements inclus"; color: AppColors.textMuted }
                    Flow {
                        Layout.fillWidth: true
                        Layout.preferredHeight: childrenRect.height
                        spacing: 6
                        Repeater {
                            model: EspacesUi.equipementLabels()
                            AppChip { id: equipementChip; required property string modelData; objectName: "annonceEquipement_" + modelData; text: modelData; onToggled: page.toggleEquipement(equipementChip.modelData, checked) }
                        }
                    }
                    Label { textFormat: Text.PlainText; text: "Règles de la maison (optionnel)"; font: AppTheme.titleMedium; color: AppColors.textMuted }
                    LinesField {
                        objectName: "annonceRegles"
                        Layout.fillWidth: true
                        minLines: 2
                        maxLines: 2
                        onTextChanged: page.set("reglesInternes", text)
                    }
                    AppTextField { objectName: "annonceVideo"; Layout.fillWidth: true; label: "Vidéo YouTube ou TikTok (optionnel)"; limite: TextBounds.of("POST /vovad/espaces", "videoUrl"); onTextEdited: page.set("videoUrl", text) }
                }

                // Step 2: the place.
                ColumnLayout {
                    visible: page.step === 2
                    Layout.fillWidth: true
                    spacing: 10
                    AppTextField { objectName: "annonceCommune"; Layout.fillWidth: true; label: "Commune"; limite: TextBounds.of("POST /vovad/espaces", "commune"); onTextEdited: page.set("commune", text) }
                    AppTextField { objectName: "annonceQuartier"; Layout.fillWidth: true; label: "Quartier (optionnel)"; limite: TextBounds.of("POST /vovad/espaces", "quartier"); onTextEdited: page.set("quartier", text) }
                    AppTextField { objectName: "annonceAdresse"; Layout.fillWidth: true; label: "Adresse ou repère"; limite: TextBounds.of("POST /vovad/espaces", "adresse"); onTextEdited: page.set("adresse", text) }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        AppTextField { objectName: "annonceOuverture"; Layout.fillWidth: true; label: "Ouverture"; text: "08:00"; limite: TextBounds.of("POST /vovad/espaces", "horaireOuverture"); onTextEdited: page.set("horaireOuverture", text) }
                        AppTextField { objectName: "annonceFermeture"; Layout.fillWidth: true; label: "Fermeture"; text: "02:00"; limite: TextBounds.of("POST /vovad/espaces", "horaireFermeture"); onTextEdited: page.set("horaireFermeture", text) }
                    }
                }

                // Step 3: the formula and its price.
                ColumnLayout {
                    visible: page.step === 3
                    Layout.fillWidth: true
                    spacing: 10
                    AppTextField { objectName: "annonceFormule"; Layout.fillWidth: true; label: "Nom de la formule (ex. Soirée mariage)"; limite: TextBounds.of("POST /vovad/espaces", "tarifs[].libelle"); onTextEdited: page.set("formule", text) }
                    Flow {
                        Layout.fillWidth: true
                        Layout.preferredHeight: childrenRect.height
                        spacing: 6
                        Repeater {
                            model: EspacesUi.annonceTarifTypeOptions()
                            AppChip {
                                id: tarifChip
                                required property var modelData
                                objectName: "annonceTarif_" + modelData.code
                                // Exactly one is chosen: a tap chooses, never unchooses.
                                checkable: false
                                text: modelData.label
                                checked: page.fields.tarifType === modelData.code
                                onClicked: page.set("tarifType", tarifChip.modelData.code)
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        AppTextField { objectName: "annoncePrix"; Layout.fillWidth: true; Layout.preferredWidth: 3; label: "Prix (FCFA)"
                                       input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeys }
                                       errorText: EspacesUi.figureProblem("prix", text)
                                       checkWhileTyping: false
                                       onTextEdited: page.set("prix", text) }
                        AppTextField { objectName: "annonceHeures"; Layout.fillWidth: true; Layout.preferredWidth: 2; label: "Heures incluses"; text: "8"
                                       input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeys }
                                       errorText: EspacesUi.figureProblem("heures", text)
                                       checkWhileTyping: false
                                       onTextEdited: page.set("heures", text) }
                    }
                    Label { textFormat: Text.PlainText; text: "Conditions"; color: AppColors.textMuted }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: [["cautionMontant", "Caution (FCFA)", ""], ["acomptePourcentage", "Acompte %", "50"], ["delaiAnnulationHeures", "Annulation (h)", "48"]]
                            AppTextField {
                                id: conditionField
                                required property var modelData
                                objectName: "annonce_" + modelData[0]
                                Layout.fillWidth: true
                                label: modelData[1]
                                text: modelData[2]
                                input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeys }
                                errorText: EspacesUi.figureProblem(conditionField.modelData[0], text)
                                checkWhileTyping: false
                                onTextEdited: page.set(conditionField.modelData[0], text)
                            }
                        }
                    }
                }

                // Step 4: the summary.
                AppCard {
                    visible: page.step === 4
                    Layout.fillWidth: true
                    ColumnLayout {
                        id: recap
                        width: parent.width
                        spacing: 6
                        Image {
                            visible: page.photos.length > 0
                            Layout.fillWidth: true
                            Layout.preferredHeight: 170
                            source: page.photos.length > 0 ? "file://" + page.photos[0] : ""
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                        }
                        Label { textFormat: Text.PlainText; text: page.fields.nom.trim(); font: AppTheme.titleLarge; color: AppColors.textPrimary }
                        Label { textFormat: Text.PlainText; text: EspacesUi.typeFormLabel(page.fields.type) + " · " + page.places(); color: AppColors.textMuted }
                        Label {
                            textFormat: Text.PlainText
                            text: "À partir de " + EspacesUi.fcfaOfTyped(page.fields.prix) + " · " +
                                  (EspacesUi.annonceTarifTypeOptions().find(t => t.code === page.fields.tarifType) || { label: "" }).label
                            color: AppColors.gold
                        }
                        Label {
                            textFormat: Text.PlainText
                            text: page.photos.length + " photo(s) · Jusqu’à " + page.fields.capaciteMax + " pers." +
                                  (page.equipements.length > 0 ? " · " + page.equipements.length + " équipement(s)" : "")
                            font: AppTheme.bodySmall
                            color: AppColors.textMuted
                        }
                    }
                }
                AppButton {
                    objectName: "saveOfflineButton"
                    visible: page.step === 4
                    Layout.alignment: Qt.AlignHCenter
                    variant: "text"
                    text: "Enregistrer sans publier pour l’instant"
                    enabled: !writer.busy
                    onClicked: page.submit(false)
                }

                RowLayout {
                    objectName: "annonceError"
                    Layout.fillWidth: true
                    visible: page.stepError !== ""
                    AppIcon { name: "error"; color: AppColors.error; size: 18 }
                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: page.stepError; color: AppColors.error; wrapMode: Text.WordWrap }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 72
            color: AppColors.surface
            RowLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                BusyIndicator { visible: writer.busy; running: visible; Layout.preferredWidth: 28; Layout.preferredHeight: 28 }
                Label { textFormat: Text.PlainText; visible: writer.busy; Layout.fillWidth: true; text: writer.progress || "…"; color: AppColors.textMuted }
                AppButton {
                    objectName: "annonceBack"
                    visible: !writer.busy && page.step > 0
                    variant: "outlined"
                    text: "Retour"
                    onClicked: { page.step -= 1; page.stepError = "" }
                }
                Item { Layout.fillWidth: true; visible: !writer.busy }
                AppButton {
                    objectName: "annonceNext"
                    visible: !writer.busy
                    text: page.step < 4 ? "Continuer" : "Publier sur Zelka"
                    onClicked: page.step < 4 ? page.next() : page.submit(true)
                }
            }
        }
    }
}
