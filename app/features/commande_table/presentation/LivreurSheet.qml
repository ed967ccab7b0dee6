pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Infos du livreur": who takes the delivery out, shown to the customer on
// the tracking page. `choisi` gives {nom, tel, plaque, moto, photo} after
// "Démarrer la livraison", an empty record after "Passer (sans infos)";
// closing the sheet otherwise gives nothing. Starts afresh at each opening.
BottomSheet {
    id: sheet
    objectName: "livreurSheet"
    title: "Infos du livreur"
    maxHeightRatio: 1

    property string photo: ""

    signal choisi(var fiche)

    function openFresh() {
        nom.text = ""
        tel.text = ""
        moto.text = ""
        plaque.text = ""
        photo = ""
        open()
    }

    function ajouterPhoto() {
        if (uploader.busy)
            return
        if (uploader.cameraAvailable) {
            if (camera.active)
                camera.item.openFor(uploader.newCapturePath())
            else
                camera.active = true
        } else {
            uploader.pickFromFiles()
        }
    }

    ImageUploadService {
        id: uploader
        quality: 70
        maxWidth: 1200
        // A photo that arrives once the sheet is gone is not kept.
        onUploaded: (urls) => { if (sheet.visible) sheet.photo = urls[urls.length - 1] }
        onFailed: (message) => { if (sheet.visible) Shell.showSnack("Photo non envoyée : " + message, 4000, true) }
    }

    Loader {
        id: camera
        active: false
        sourceComponent: CameraCaptureDialog {
            objectName: "livreurCameraDialog"
            onCaptured: (path) => uploader.uploadCameraPhoto(path)
        }
        onLoaded: item.openFor(uploader.newCapturePath())
    }

    Label {
        width: parent.width
        text: "Visibles par le client sur son lien de suivi."
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: AppTheme.bodyMedium
        color: AppColors.textMuted
    }

    RowLayout {
        width: parent.width
        spacing: 12
        Rectangle {
            objectName: "livreurPhoto"
            Accessible.role: Accessible.Button
            Accessible.name: "Photo du livreur"
            Accessible.onPressAction: sheet.ajouterPhoto()
            implicitWidth: 64
            implicitHeight: 64
            radius: 32
            color: AppColors.surface
            border.color: AppColors.border
            clip: true
            BusyIndicator {
                anchors.centerIn: parent
                visible: uploader.busy
                running: visible
                implicitWidth: 28
                implicitHeight: 28
                Material.accent: AppColors.info
            }
            AppIcon {
                anchors.centerIn: parent
                visible: !uploader.busy && sheet.photo === ""
                name: "camera"
                size: 26
                color: AppColors.textMuted
            }
            Image {
                anchors.fill: parent
                visible: !uploader.busy && sheet.photo !== ""
                source: sheet.photo
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize.width: 128
            }
            // The photo cropped to the circle: its corners painted in the
            // sheet's colour (no shader mask: the software scene graph some
            // desktops use draws none), then the ring again on top.
            Rectangle {
                anchors.fill: parent
                anchors.margins: -14
                radius: 32 + 14
                color: "transparent"
                border.width: 14
                border.color: AppColors.card
            }
            Rectangle {
                anchors.fill: parent
                radius: 32
                color: "transparent"
                border.color: AppColors.border
            }
            TapHandler { onTapped: sheet.ajouterPhoto() }
        }
        AppTextField {
            id: nom
            objectName: "livreurNom"
            limite: TextBounds.of("PATCH /vovad/menu/commandes/{id}/livraison", "livreurNom")
            Layout.fillWidth: true
            label: "Nom du livreur"
            iconName: "person"
        }
    }

    AppTextField {
        id: tel
        objectName: "livreurTel"
        limite: TextBounds.of("PATCH /vovad/menu/commandes/{id}/livraison", "livreurTel")
        width: parent.width
        label: "Téléphone"
        iconName: "phone"
        inputMethodHints: Qt.ImhDialableCharactersOnly
    }

    RowLayout {
        width: parent.width
        spacing: 12
        AppTextField {
            id: moto
            objectName: "livreurMoto"
            limite: TextBounds.of("PATCH /vovad/menu/commandes/{id}/livraison", "livreurMoto")
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Type de moto"
            iconName: "send"
        }
        AppTextField {
            id: plaque
            objectName: "livreurPlaque"
            limite: TextBounds.of("PATCH /vovad/menu/commandes/{id}/livraison", "livreurPlaque")
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Plaque"
            iconName: "hash"
            inputMethodHints: Qt.ImhUppercaseOnly
        }
    }

    AppButton {
        objectName: "livreurDemarrer"
        width: parent.width
        tone: AppColors.info
        iconName: "send"
        text: "Démarrer la livraison"
        // A photo on its way is waited for, never left behind unsaid.
        busy: uploader.busy
        onClicked: {
            const fiche = { nom: nom.text, tel: tel.text, plaque: plaque.text, moto: moto.text, photo: sheet.photo }
            sheet.close()
            sheet.choisi(fiche)
        }
    }

    AppButton {
        objectName: "livreurPasser"
        anchors.horizontalCenter: parent.horizontalCenter
        variant: "text"
        tone: AppColors.textMuted
        text: "Passer (sans infos)"
        onClicked: {
            sheet.close()
            sheet.choisi({})
        }
    }
}
