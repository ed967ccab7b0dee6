import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The product form: name, category, price, an optional stock and photo.
// The photo is uploaded as soon as it is picked; the product itself goes
// to the screen that opened the form, through `enregistre`, and the sheet
// stays open until the screen tells it the outcome (`termine`): it closes
// once the product is saved and keeps what was typed when the save failed.
// Each opening saves once (`saisie`): a second click, or one on the sheet
// sliding away, sends nothing. Swiping it away keeps nothing.
BottomSheet {
    id: sheet
    objectName: "produitForm"
    title: form.nouveau ? "Nouveau produit" : "Modifier"

    // `ouvert`: the stored product as this opening showed it ({} for a new
    // one); only what differs from it is sent.
    signal enregistre(var produit, bool nouveau, var ouvert, SaisieUnique saisie)

    // Each opening gets its own number: an upload that ends after the sheet
    // was closed (or opened again for another product) changes nothing.
    property int ouverture: 0
    property int ouvertureUpload: -1
    // A save is out; its outcome comes through termine().
    readonly property bool enCours: saisie.enCours
    saving: enCours

    function openFor(produit) {
        ouverture += 1
        saisie.ouvrir()
        form.charger(produit)
        nomField.text = form.nom
        prixField.text = form.prixTexte
        stockField.text = form.stockTexte
        open()
    }

    function choisirPhoto() {
        if (uploader.busy)
            return
        ouvertureUpload = ouverture
        uploader.pickFromFiles()
    }

    function enregistrer() {
        if (!saisie.libre)
            return
        const produit = form.construire()
        if (produit.id === undefined)
            return
        enregistre(produit, form.nouveau, form.ouvert(), saisie)
    }

    // The catalogue's word on a save: this opening's, when it made it.
    function termine(ok) {
        if (ok && saisie.faite && visible)
            close()
    }

    onClosed: ouverture += 1

    SaisieUnique { id: saisie }
    ProduitFormModel { id: form }

    ImageUploadService {
        id: uploader
        maxCount: 1
        onUploaded: (urls) => {
            if (sheet.visible && sheet.ouvertureUpload === sheet.ouverture)
                form.photoUrl = urls[urls.length - 1]
        }
        onFailed: (message) => {
            if (sheet.visible && sheet.ouvertureUpload === sheet.ouverture)
                Shell.showSnackTone("Photo : " + message, "error", 4000)
        }
    }

    AbstractButton {
        id: square
        objectName: "photoProduit"
        Accessible.name: "Photo du produit"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 100
        height: 100
        onClicked: sheet.choisirPhoto()
        background: Rectangle {
            radius: 14
            color: AppColors.surface
            border.color: apercu.visible ? "transparent" : AppColors.border
        }
        contentItem: Item {
            BusyIndicator {
                anchors.centerIn: parent
                width: 32
                height: 32
                visible: uploader.busy
                running: visible
                Material.accent: AppColors.gold
            }
            Image {
                id: apercu
                anchors.fill: parent
                visible: !uploader.busy && form.photoUrl !== "" && status === Image.Ready
                source: form.photoUrl
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize.width: 200
                RoundedCorners { cornerRadius: 14; backdrop: AppColors.card }
            }
            Column {
                anchors.centerIn: parent
                visible: !uploader.busy && !apercu.visible
                spacing: 4
                AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "camera"; size: 28; color: AppColors.textMuted }
                Label { textFormat: Text.PlainText; text: "Photo"; color: AppColors.textMuted }
            }
        }
    }

    AbstractButton {
        id: retirer
        objectName: "retirerPhoto"
        Accessible.name: "Retirer la photo"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: form.photoUrl !== ""
        enabled: !uploader.busy
        implicitHeight: 36
        implicitWidth: retirerRow.implicitWidth + 24
        onClicked: form.photoUrl = ""
        background: Rectangle {
            radius: 18
            color: retirer.down ? Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.12) : "transparent"
        }
        contentItem: Item {
            Row {
                id: retirerRow
                anchors.centerIn: parent
                spacing: 6
                opacity: retirer.enabled ? 1 : 0.5
                AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "delete"; size: 18; color: AppColors.error }
                Label { textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter; text: "Retirer la photo"; color: AppColors.error }
            }
        }
    }

    AppTextField {
        id: nomField
        objectName: "nomProduit"
        limite: TextBounds.of("POST /vovad/pos/produits", "nom")
        width: parent.width
        label: "Nom *"
        onTextChanged: form.nom = text
    }

    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: form.categories
            AbstractButton {
                id: chip
                required property string modelData
                required property int index
                objectName: "categorie_" + index
                readonly property bool selected: form.categorie === index
                Accessible.name: modelData
                implicitHeight: 34
                implicitWidth: chipLabel.implicitWidth + 24
                onClicked: form.categorie = index
                background: Rectangle {
                    radius: 17
                    color: chip.selected ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.12) : AppColors.card
                    border.color: chip.selected ? AppColors.gold : AppColors.border
                }
                contentItem: Label {
                    id: chipLabel
                    textFormat: Text.PlainText
                    text: chip.modelData
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.bold: chip.selected
                    color: chip.selected ? AppColors.gold : AppColors.textPrimary
                }
            }
        }
    }

    Row {
        width: parent.width
        spacing: 12
        AppTextField {
            id: prixField
            objectName: "prixProduit"
            width: (parent.width - parent.spacing) * 2 / 3
            label: "Prix (FCFA) *"
            inputMethodHints: Qt.ImhDigitsOnly
            // The form reads the amount; the field only shows what it says.
            checkWhileTyping: false
            errorText: form.prixErreur
            onTextChanged: form.prixTexte = text
        }
        AppTextField {
            id: stockField
            objectName: "stockProduit"
            width: (parent.width - parent.spacing) / 3
            label: "Stock"
            inputMethodHints: Qt.ImhDigitsOnly
            checkWhileTyping: false
            errorText: form.stockErreur
            onTextChanged: form.stockTexte = text
        }
    }

    AppButton {
        objectName: "enregistrerProduit"
        width: parent.width
        height: 48
        iconName: "check"
        text: form.nouveau ? "Ajouter" : "Enregistrer"
        enabled: form.peutEnregistrer && saisie.libre
        busy: saisie.enCours
        onClicked: sheet.enregistrer()
    }

    Item { width: 1; height: 4 }
}
