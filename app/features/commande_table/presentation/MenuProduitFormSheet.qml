pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The menu product form: photos (uploaded as soon as picked), name,
// description, category, price, availability, sale or rental (deposit and
// stock) and the option groups. The product goes to the catalogue through
// `enregistre`, with the number of this opening; the sheet stays open until
// it hears that opening's outcome (`termine`): it closes once saved, and
// stays busy while it slides away, and keeps everything typed when not.
BottomSheet {
    id: sheet
    objectName: "menuProduitForm"
    title: form.nouveau ? "Nouveau produit" : "Modifier le produit"
    maxHeightRatio: 1
    primaryText: form.nouveau ? "Ajouter au menu" : "Enregistrer"
    primaryEnabled: form.peutEnregistrer && !enCours
    primaryBusy: enCours
    onPrimaryClicked: enregistrer()

    signal enregistre(var formulaire, bool nouveau, string produitId, int saisie, var ouvert)

    property string produitId: ""
    property bool enCours: false
    // Each opening has its number: an upload that ends after the sheet
    // closed (or opened for another product) changes nothing.
    property int ouverture: 0
    property int ouvertureUpload: -1

    function openFor(produit, id) {
        ouverture += 1
        enCours = false
        produitId = id
        form.charger(produit)
        nomField.text = form.nom
        descField.text = form.description
        prixField.text = form.prixTexte
        cautionField.text = form.cautionTexte
        stockField.text = form.stockTexte
        open()
    }

    function enregistrer() {
        if (enCours || !form.peutEnregistrer)
            return
        enCours = true
        // A stored product gets only what this opening changed.
        enregistre(form.nouveau ? form.formulaire() : form.changements(), form.nouveau, produitId, ouverture,
                   form.ouvert())
    }

    // The outcome of the save made from opening `saisie`. False when the
    // sheet no longer shows that opening (closed, or opened again since):
    // the caller then tells a failure itself.
    function termine(saisie, ok, message) {
        if (saisie !== ouverture || !visible)
            return false
        if (ok) {
            close()
        } else {
            enCours = false
            Shell.showSnack(message, 4000, true)
        }
        return true
    }

    function ajouterPhoto(source) {
        if (uploader.busy || form.images.length >= 2)
            return
        ouvertureUpload = ouverture
        if (source === "camera") {
            if (cameraLoader.active)
                cameraLoader.item.openFor(uploader.newCapturePath())
            else
                cameraLoader.active = true
        } else {
            uploader.pickFromFiles()
        }
    }

    onClosed: ouverture += 1

    MenuProduitForm { id: form; objectName: "menuProduitFormModel" }

    ImageUploadService {
        id: uploader
        maxCount: 1
        quality: 70
        maxWidth: 1200
        onUploaded: (urls) => {
            if (sheet.visible && sheet.ouvertureUpload === sheet.ouverture)
                for (let i = 0; i < urls.length; ++i)
                    form.ajouterImage(urls[i])
        }
        onFailed: (message) => {
            if (sheet.visible && sheet.ouvertureUpload === sheet.ouverture)
                Shell.showSnack("Photo non envoyée : " + message, 4000, true)
        }
    }

    Loader {
        id: cameraLoader
        active: false
        sourceComponent: CameraCaptureDialog {
            onCaptured: (path) => uploader.uploadCameraPhoto(path)
        }
        onLoaded: item.openFor(uploader.newCapturePath())
    }

    Label {
        textFormat: Text.PlainText
        text: "Photos (1 à 2)"
        font: AppTheme.bodySmall
        color: AppColors.textMuted
    }

    Row {
        spacing: 10
        Repeater {
            model: form.images
            delegate: Item {
                id: vignette
                required property string modelData
                required property int index
                width: 72
                height: 72
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: AppColors.surface
                    Image {
                        anchors.fill: parent
                        source: vignette.modelData
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        sourceSize.width: 144
                        RoundedCorners { cornerRadius: 12; backdrop: AppColors.card }
                    }
                }
                AbstractButton {
                    objectName: "retirerPhoto_" + vignette.index
                    Accessible.name: "Retirer la photo"
                    x: parent.width - width / 2 - 4
                    y: -width / 2 + 4
                    width: 24
                    height: 24
                    onClicked: form.retirerImage(vignette.index)
                    background: Rectangle { radius: 12; color: AppColors.error }
                    contentItem: AppIcon { name: "close"; size: 14; color: "white" }
                }
            }
        }
        AbstractButton {
            id: ajout
            objectName: "ajouterPhoto"
            Accessible.name: "Ajouter une photo"
            visible: form.images.length < 2
            enabled: !uploader.busy
            width: 72
            height: 72
            onClicked: uploader.cameraAvailable ? sourceMenu.popup(ajout, 0, ajout.height)
                                                : sheet.ajouterPhoto("galerie")
            background: Rectangle {
                radius: 12
                color: AppColors.surface
                border.color: AppColors.border
            }
            contentItem: Item {
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    visible: uploader.busy
                    running: visible
                    Material.accent: AppColors.gold
                }
                AppIcon { anchors.centerIn: parent; visible: !uploader.busy; name: "camera"; size: 26; color: AppColors.textMuted }
            }
        }
    }

    AppMenu {
        id: sourceMenu
        AppMenuItem { text: "Prendre une photo"; onTriggered: sheet.ajouterPhoto("camera") }
        AppMenuItem { text: "Choisir dans la galerie"; onTriggered: sheet.ajouterPhoto("galerie") }
    }

    AppTextField {
        id: nomField
        objectName: "menuProduitNom"
        limite: TextBounds.of("POST /vovad/menu/produits", "nom")
        width: parent.width
        label: "Nom *"
        iconName: "restaurant"
        onTextChanged: form.nom = text
    }

    AppTextField {
        id: descField
        objectName: "menuProduitDescription"
        limite: TextBounds.of("POST /vovad/menu/produits", "description")
        width: parent.width
        label: "Description"
        iconName: "notes"
        onTextChanged: form.description = text
    }

    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: form.categories
            delegate: AbstractButton {
                id: chip
                required property var modelData
                objectName: "menuCategorie_" + modelData.cle
                readonly property bool selected: form.categorie === modelData.cle
                Accessible.name: modelData.texte
                implicitHeight: 34
                implicitWidth: chipLabel.implicitWidth + 24
                onClicked: form.categorie = modelData.cle
                background: Rectangle {
                    radius: 17
                    color: chip.selected ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.15) : AppColors.surface
                    border.color: chip.selected ? AppColors.gold : AppColors.border
                }
                contentItem: Label {
                    id: chipLabel
                    textFormat: Text.PlainText
                    text: chip.modelData.texte
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.bold: chip.selected
                    color: chip.selected ? AppColors.gold : AppColors.textMuted
                }
            }
        }
    }

    RowLayout {
        width: parent.width
        spacing: 12
        AppTextField {
            id: prixField
            objectName: "menuProduitPrix"
            Layout.fillWidth: true
            label: "Prix (FCFA) *"
            iconName: "tag"
            inputMethodHints: Qt.ImhDigitsOnly
            checkWhileTyping: false
            errorText: form.prixErreur
            onTextChanged: form.prixTexte = text
        }
        ColumnLayout {
            spacing: 0
            Label { textFormat: Text.PlainText; text: "Disponible"; font: AppTheme.bodySmall; color: AppColors.textMuted }
            MenuFormSwitch {
                objectName: "menuProduitDisponible"
                Accessible.name: "Disponible"
                checked: form.disponible
                onToggled: form.disponible = checked
            }
        }
    }

    RowLayout {
        width: parent.width
        spacing: 8
        Repeater {
            model: [["VENTE", "Vente", "tag"], ["LOCATION", "Location", "sync"]]
            delegate: AppChip {
                id: segment
                required property var modelData
                objectName: "menuProduitType_" + modelData[0]
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                checkable: false
                text: modelData[1]
                iconName: modelData[2]
                checked: form.typeArticle === modelData[0]
                onClicked: form.typeArticle = modelData[0]
            }
        }
    }

    RowLayout {
        width: parent.width
        spacing: 12
        visible: form.typeArticle === "LOCATION"
        AppTextField {
            id: cautionField
            objectName: "menuProduitCaution"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Caution / unité (FCFA)"
            inputMethodHints: Qt.ImhDigitsOnly
            checkWhileTyping: false
            errorText: form.cautionErreur
            onTextChanged: form.cautionTexte = text
        }
        AppTextField {
            id: stockField
            objectName: "menuProduitStock"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Stock (optionnel)"
            inputMethodHints: Qt.ImhDigitsOnly
            checkWhileTyping: false
            errorText: form.stockErreur
            onTextChanged: form.stockTexte = text
        }
    }
    Label {
        textFormat: Text.PlainText
        width: parent.width
        visible: form.typeArticle === "LOCATION"
        wrapMode: Text.WordWrap
        text: "Le prix s'entend par événement/jour. La caution est rendue au retour."
        font: AppTheme.bodySmall
        color: AppColors.textMuted
    }

    RowLayout {
        width: parent.width
        spacing: 8
        AppIcon { name: "settings"; size: 18; color: AppColors.gold }
        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "OPTIONS & SUPPLÉMENTS"; font.bold: true; color: AppColors.textPrimary }
    }
    Label {
        textFormat: Text.PlainText
        width: parent.width
        wrapMode: Text.WordWrap
        text: "Ex : « Taille » (S/M/L) ou « Suppléments » (+ frites, + fromage). Le prix des choix s'ajoute au produit."
        font: AppTheme.bodySmall
        color: AppColors.textMuted
    }

    Repeater {
        model: form.groupes
        delegate: Rectangle {
            id: groupe
            required property var modelData
            required property int index
            objectName: "menuGroupe_" + index
            // Which group each button acts on, for a screen reader.
            readonly property string quoi: "groupe " + (modelData.nom || index + 1)
            width: parent ? parent.width : 0
            implicitHeight: groupeCol.implicitHeight + 24
            radius: 12
            color: AppColors.surface
            border.color: AppColors.border

            ColumnLayout {
                id: groupeCol
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true
                    AppTextField {
                        objectName: "menuGroupeNom_" + groupe.index
                        limite: TextBounds.of("POST /vovad/menu/produits", "options[].nom")
                        Layout.fillWidth: true
                        label: "Nom du groupe (ex : Taille)"
                        text: groupe.modelData.nom
                        onTextChanged: form.setGroupeNom(groupe.modelData.cle, text)
                    }
                    AppIconButton {
                        objectName: "menuGroupeRetirer_" + groupe.index
                        iconName: "delete"
                        iconColor: AppColors.error
                        toolTip: "Retirer le groupe"
                        Accessible.name: "Retirer le " + groupe.quoi
                        onClicked: form.retirerGroupe(groupe.modelData.cle)
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    AppChip {
                        objectName: "menuGroupeUnique_" + groupe.index
                        text: "Choix unique"
                        Accessible.name: text + ", " + groupe.quoi
                        checkable: false
                        checked: groupe.modelData.type !== "multi"
                        onClicked: form.setGroupeType(groupe.modelData.cle, "single")
                    }
                    AppChip {
                        objectName: "menuGroupeMultiple_" + groupe.index
                        text: "Multiple"
                        Accessible.name: "Choix multiple, " + groupe.quoi
                        checkable: false
                        checked: groupe.modelData.type === "multi"
                        onClicked: form.setGroupeType(groupe.modelData.cle, "multi")
                    }
                    Item { Layout.fillWidth: true }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Choix obligatoire"; color: AppColors.textPrimary }
                    MenuFormSwitch {
                        objectName: "menuGroupeObligatoire_" + groupe.index
                        Accessible.name: "Choix obligatoire"
                        checked: groupe.modelData.obligatoire
                        onToggled: form.setGroupeObligatoire(groupe.modelData.cle, checked)
                    }
                }

                Repeater {
                    model: groupe.modelData.choix
                    delegate: RowLayout {
                        id: ligne
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        spacing: 8
                        AppTextField {
                            objectName: "menuChoixNom_" + groupe.index + "_" + ligne.index
                            limite: TextBounds.of("POST /vovad/menu/produits", "options[].choix[].nom")
                            Layout.fillWidth: true
                            Layout.preferredWidth: 3
                            label: "Choix"
                            text: ligne.modelData.nom
                            onTextChanged: form.setChoixNom(groupe.modelData.cle, ligne.modelData.cle, text)
                        }
                        AppTextField {
                            objectName: "menuChoixPrix_" + groupe.index + "_" + ligne.index
                            Layout.fillWidth: true
                            Layout.preferredWidth: 2
                            label: "+ FCFA"
                            inputMethodHints: Qt.ImhDigitsOnly
                            checkWhileTyping: false
                            text: ligne.modelData.prixTexte
                            errorText: form.erreurPrixChoix(text)
                            onTextChanged: form.setChoixPrix(groupe.modelData.cle, ligne.modelData.cle, text)
                        }
                        AppIconButton {
                            objectName: "menuChoixRetirer_" + groupe.index + "_" + ligne.index
                            iconName: "close"
                            toolTip: "Retirer le choix"
                            Accessible.name: "Retirer le choix " + (ligne.modelData.nom || ligne.index + 1)
                                             + ", " + groupe.quoi
                            enabled: groupe.modelData.choix.length > 1
                            onClicked: form.retirerChoix(groupe.modelData.cle, ligne.modelData.cle)
                        }
                    }
                }

                AppButton {
                    objectName: "menuChoixAjouter_" + groupe.index
                    variant: "text"
                    iconName: "add"
                    text: "Ajouter un choix"
                    accessibleName: text + ", " + groupe.quoi
                    onClicked: form.ajouterChoix(groupe.modelData.cle)
                }
            }
        }
    }

    AppButton {
        objectName: "menuGroupeAjouter"
        width: parent.width
        variant: "outlined"
        iconName: "add"
        text: "Ajouter un groupe d'options"
        onClicked: form.ajouterGroupe()
    }
}
