import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Nouvelle annonce Zelka" in five steps: photos, sheet, place, price, then
// a summary to publish or save offline.
PageScaffold {
    id: page
    objectName: "annonceFormScreen"
    title: "Nouvelle annonce Zelka"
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
    }
    function submit(publish) {
        const failing = EspacesUi.firstFailingStep(fields, photos.length)
        if (failing >= 0) {
            step = failing
            stepError = EspacesUi.annonceStepMessage(failing, fields, photos.length)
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

    onBack: if (!writer.busy) Navigator.pop()

    EspaceWriter {
        id: writer
        onAnnonceCreated: (snack, warning) => {
            Shell.showSnack(snack, warning ? 6000 : 4000, warning)
            EspacesUi.reloadList()
            EspacesUi.created("zelka")
            Navigator.pop()
        }
    }
    EspacePhotoSourceSheet { id: photoSource; onPicked: (paths) => page.photos = page.photos.concat(paths).slice(0, 12) }
    function addPhotos() {
        if (photos.length >= 12) {
            Shell.showSnack("Maximum 12 photos par annonce Zelka.", 3000, true)
            return
        }
        photoSource.remaining = 12 - photos.length
        photoSource.open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AnnonceSteps {
            Layout.fillWidth: true
            Layout.margins: 16
            current: page.step
            locked: writer.busy
            onBack: (s) => { page.step = s; page.stepError = "" }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: body.implicitHeight + 32
            clip: true

            ColumnLayout {
                id: body
                x: Responsive.hPad(parent.width)
                width: Math.min(parent.width - 2 * x, 760)
                spacing: 12

                Label { text: page.titles[page.step][0]; font: AppTheme.titleLarge; color: AppColors.textPrimary }
                Label { Layout.fillWidth: true; text: page.titles[page.step][1]; wrapMode: Text.WordWrap; font: AppTheme.bodySmall; color: AppColors.textMuted }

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
                            required property string modelData
                            required property int index
                            Layout.fillWidth: true
                            Layout.preferredHeight: width
                            Rectangle { anchors.fill: parent; color: AppColors.surface; radius: 10 }
                            Image { anchors.fill: parent; source: "file://" + modelData; fillMode: Image.PreserveAspectCrop; asynchronous: true; sourceSize: Qt.size(300, 300) }
                            TapHandler { onTapped: { const p = page.photos.slice(); p.splice(index, 1); p.unshift(modelData); page.photos = p } }
                            EspaceBadge { visible: index === 0; anchors.left: parent.left; anchors.bottom: parent.bottom; anchors.margins: 6; label: "Couverture"; tone: AppColors.gold }
                            AppIconButton {
                                anchors { top: parent.top; right: parent.right }
                                iconName: "close"; iconColor: "white"
                                onClicked: { const p = page.photos.slice(); p.splice(index, 1); page.photos = p }
                            }
                        }
                    }
                    Rectangle {
                        objectName: "annonceAddPhotos"
                        visible: page.photos.length < 12
                        Layout.fillWidth: true
                        Layout.preferredHeight: width
                        radius: 10
                        color: "transparent"
                        border.color: AppColors.border
                        Column { anchors.centerIn: parent; AppIcon { name: "camera"; color: AppColors.gold; size: 26 } Label { text: "Ajouter"; color: AppColors.textMuted } }
                        TapHandler { onTapped: page.addPhotos() }
                    }
                }
                Label {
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
                    AppTextField { objectName: "annonceNom"; Layout.fillWidth: true; label: "Nom de l’espace"; onTextEdited: page.set("nom", text) }
                    ComboBox {
                        // The hint shows muted, a chosen value plain; both readable on either theme.
                        Material.foreground: currentIndex < 0 ? AppColors.textMuted : AppColors.textPrimary
                        objectName: "annonceType"
                        Layout.fillWidth: true
                        model: EspacesUi.typeOptions()
                        textRole: "label"; valueRole: "code"; currentIndex: -1
                        displayText: currentIndex < 0 ? "Type d’espace" : currentText
                        onActivated: page.set("type", currentValue)
                    }
                    TextArea {
                        objectName: "annonceDescription"
                        Layout.fillWidth: true
                        Layout.minimumHeight: 96
                        placeholderText: "Description (30 caractères min.)"
                        wrapMode: TextArea.Wrap
                        onTextChanged: { if (length > 2000) remove(2000, length); page.set("description", text) }
                    }
                    Label { Layout.alignment: Qt.AlignRight; text: page.fields.description.length + "/2000"; font: AppTheme.bodySmall; color: AppColors.textMuted }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: [["capaciteMin", "Capacité min."], ["capaciteMax", "Capacité max."], ["superficie", "Surface m²"]]
                            AppTextField {
                                required property var modelData
                                objectName: "annonce_" + modelData[0]
                                Layout.fillWidth: true
                                label: modelData[1]
                                input.validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                                onTextEdited: page.set(modelData[0], text)
                            }
                        }
                    }
                    Label { text: "Équipements inclus"; color: AppColors.textMuted }
                    Flow {
                        Layout.fillWidth: true
                        Layout.preferredHeight: childrenRect.height
                        spacing: 6
                        Repeater {
                            model: EspacesUi.equipementLabels()
                            AppChip { required property string modelData; text: modelData; onToggled: page.toggleEquipement(modelData, checked) }
                        }
                    }
                    AppTextField { Layout.fillWidth: true; label: "Règles de la maison (optionnel)"; onTextEdited: page.set("reglesInternes", text) }
                    AppTextField { Layout.fillWidth: true; label: "Vidéo YouTube ou TikTok (optionnel)"; onTextEdited: page.set("videoUrl", text) }
                }

                // Step 2: the place.
                ColumnLayout {
                    visible: page.step === 2
                    Layout.fillWidth: true
                    spacing: 10
                    AppTextField { objectName: "annonceCommune"; Layout.fillWidth: true; label: "Commune"; onTextEdited: page.set("commune", text) }
                    AppTextField { Layout.fillWidth: true; label: "Quartier (optionnel)"; onTextEdited: page.set("quartier", text) }
                    AppTextField { objectName: "annonceAdresse"; Layout.fillWidth: true; label: "Adresse ou repère"; onTextEdited: page.set("adresse", text) }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        AppTextField { Layout.fillWidth: true; label: "Ouverture"; text: "08:00"; onTextEdited: page.set("horaireOuverture", text) }
                        AppTextField { Layout.fillWidth: true; label: "Fermeture"; text: "02:00"; onTextEdited: page.set("horaireFermeture", text) }
                    }
                }

                // Step 3: the formula and its price.
                ColumnLayout {
                    visible: page.step === 3
                    Layout.fillWidth: true
                    spacing: 10
                    AppTextField { objectName: "annonceFormule"; Layout.fillWidth: true; label: "Nom de la formule (ex. Soirée mariage)"; onTextEdited: page.set("formule", text) }
                    Flow {
                        Layout.fillWidth: true
                        Layout.preferredHeight: childrenRect.height
                        spacing: 6
                        Repeater {
                            model: EspacesUi.annonceTarifTypeOptions()
                            AppChip {
                                required property var modelData
                                text: modelData.label
                                checked: page.fields.tarifType === modelData.code
                                onClicked: page.set("tarifType", modelData.code)
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        AppTextField { objectName: "annoncePrix"; Layout.fillWidth: true; Layout.preferredWidth: 3; label: "Prix (FCFA)"
                                       input.validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                                       onTextEdited: page.set("prix", text) }
                        AppTextField { Layout.fillWidth: true; Layout.preferredWidth: 2; label: "Heures incluses"; text: "8"
                                       input.validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                                       onTextEdited: page.set("heures", text) }
                    }
                    Label { text: "Conditions"; color: AppColors.textMuted }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: [["cautionMontant", "Caution (FCFA)", ""], ["acomptePourcentage", "Acompte %", "50"], ["delaiAnnulationHeures", "Annulation (h)", "48"]]
                            AppTextField {
                                required property var modelData
                                Layout.fillWidth: true
                                label: modelData[1]
                                text: modelData[2]
                                input.validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                                onTextEdited: page.set(modelData[0], text)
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
                        Label { text: page.fields.nom.trim(); font: AppTheme.titleLarge; color: AppColors.textPrimary }
                        Label { text: EspacesUi.typeFormLabel(page.fields.type) + " · " + page.places(); color: AppColors.textMuted }
                        Label {
                            text: "À partir de " + EspacesUi.fcfa(Number(page.fields.prix) || 0) + " · " +
                                  (EspacesUi.annonceTarifTypeOptions().find(t => t.code === page.fields.tarifType) || { label: "" }).label
                            color: AppColors.gold
                        }
                        Label {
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
                    visible: (page.stepError || writer.error) !== ""
                    AppIcon { name: "error"; color: AppColors.error; size: 18 }
                    Label { Layout.fillWidth: true; text: page.stepError || writer.error; color: AppColors.error; wrapMode: Text.WordWrap }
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
                Label { visible: writer.busy; Layout.fillWidth: true; text: writer.progress || "…"; color: AppColors.textMuted }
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
