import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Nouvel espace de gestion": one page, one request carrying up to five
// photos as data URLs. Checked only on submission.
PageScaffold {
    id: page
    objectName: "espaceFormScreen"
    title: "Nouvel espace de gestion"
    property var photos: []
    property string typeCode: ""

    function required(t) { return t.trim() === "" ? "Champ requis" : "" }
    function submit() {
        const checks = [nom.validate(), commune.validate(), adresse.validate(), capacite.validate()]
        typeError.visible = typeCode === ""
        if (checks.some(ok => !ok) || typeCode === "")
            return
        writer.createGestion({ nom: nom.text, type: typeCode, commune: commune.text, quartier: quartier.text,
                               adresse: adresse.text, capaciteMax: capacite.text, superficie: superficie.text,
                               cautionMontant: caution.text, acomptePourcentage: acompte.text,
                               description: description.text }, photos)
    }

    EspaceWriter {
        id: writer
        onSaved: { EspacesUi.reloadList(); EspacesUi.created("app"); Navigator.pop() }
    }
    EspacePhotoSourceSheet {
        id: photoSource
        onPicked: (paths) => page.photos = page.photos.concat(paths).slice(0, 5)
    }
    function addPhotos() {
        if (photos.length >= 5) {
            Shell.showSnack("Maximum 5 photos atteint", 3000, true)
            return
        }
        photoSource.remaining = 5 - photos.length
        photoSource.open()
    }

    AppButton {
        objectName: "createTopButton"
        parent: page
        x: page.width - width - 12
        y: 4
        z: 2
        variant: "text"
        text: "Créer"
        busy: writer.busy
        onClicked: page.submit()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: form.implicitHeight + 48
        clip: true

        ColumnLayout {
            id: form
            x: Responsive.hPad(parent.width)
            y: 16
            width: Math.min(parent.width - 2 * x, 760)
            spacing: 12

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: banner.implicitHeight + 24
                radius: 12
                color: Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.10)
                RowLayout {
                    id: banner
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                    spacing: 10
                    AppIcon { name: "lock"; color: AppColors.info; size: 20 }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        font: AppTheme.bodySmall
                        color: AppColors.info
                        text: "Espace de gestion : il reste dans l’application (caisse, réservations, calendrier) et n’est jamais publié sur Zelka. Pour paraître sur le site, créez plutôt une annonce Zelka."
                    }
                }
            }

            SectionTitle { text: "Photos (" + page.photos.length + "/5)" }
            Row {
                spacing: 8
                Rectangle {
                    objectName: "addPhotosTile"
                    visible: page.photos.length < 5
                    width: 100; height: 100; radius: 12
                    color: "transparent"
                    border.color: AppColors.border
                    Column {
                        anchors.centerIn: parent
                        AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "camera"; color: AppColors.gold; size: 26 }
                        Label { horizontalAlignment: Text.AlignHCenter; text: page.photos.length === 0 ? "Ajouter des\nphotos" : "Ajouter"; font: AppTheme.bodySmall; color: AppColors.textMuted }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: page.addPhotos()
                    }
                }
                Repeater {
                    model: page.photos
                    Item {
                        required property string modelData
                        required property int index
                        width: 100; height: 100
                        Image { anchors.fill: parent; source: "file://" + modelData; fillMode: Image.PreserveAspectCrop; sourceSize: Qt.size(200, 200); asynchronous: true }
                        AppIconButton {
                            anchors { top: parent.top; right: parent.right }
                            iconName: "close"
                            iconColor: "white"
                            onClicked: { const p = page.photos.slice(); p.splice(index, 1); page.photos = p }
                        }
                    }
                }
            }

            SectionTitle { text: "Identité" }
            AppTextField { id: nom; objectName: "nomField"; Layout.fillWidth: true; label: "Nom de l'espace"; validator: page.required }
            ComboBox {
                // The hint shows muted, a chosen value plain; both readable on either theme.
                Material.foreground: currentIndex < 0 ? AppColors.textMuted : AppColors.textPrimary
                id: type
                objectName: "typeField"
                Layout.fillWidth: true
                model: EspacesUi.typeOptions()
                textRole: "label"
                valueRole: "code"
                currentIndex: -1
                displayText: currentIndex < 0 ? "Type d'espace" : currentText
                onActivated: { page.typeCode = currentValue; typeError.visible = false }
            }
            Label { id: typeError; objectName: "typeError"; visible: false; text: "Sélectionnez un type"; color: AppColors.error; font: AppTheme.bodySmall }

            SectionTitle { text: "Localisation" }
            AppTextField { id: commune; objectName: "communeField"; Layout.fillWidth: true; label: "Commune"; validator: page.required }
            AppTextField { id: quartier; objectName: "quartierField"; Layout.fillWidth: true; label: "Quartier (optionnel)" }
            AppTextField { id: adresse; objectName: "adresseField"; Layout.fillWidth: true; label: "Adresse complète"; validator: page.required }

            SectionTitle { text: "Capacité & superficie" }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                AppTextField { id: capacite; objectName: "capaciteField"; Layout.fillWidth: true; label: "Capacité max (pers.)"
                               validator: t => t.trim() === "" ? "Requis" : ""
                               input.validator: RegularExpressionValidator { regularExpression: /[0-9]*/ } }
                AppTextField { id: superficie; objectName: "superficieField"; Layout.fillWidth: true; label: "Superficie (m²)"
                               input.validator: RegularExpressionValidator { regularExpression: /[0-9]*/ } }
            }

            SectionTitle { text: "Conditions financières" }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                AppTextField { id: caution; objectName: "cautionField"; Layout.fillWidth: true; label: "Caution (FCFA)"
                               input.validator: RegularExpressionValidator { regularExpression: /[0-9.]*/ } }
                AppTextField { id: acompte; objectName: "acompteField"; Layout.fillWidth: true; label: "Acompte (%)"; text: "50"
                               input.validator: RegularExpressionValidator { regularExpression: /[0-9]*/ } }
            }

            SectionTitle { text: "Description" }
            TextArea {
                id: description
                objectName: "descriptionField"
                Layout.fillWidth: true
                Layout.minimumHeight: 80
                placeholderText: "Description (optionnel)"
                wrapMode: TextArea.Wrap
            }

            RowLayout {
                objectName: "formError"
                Layout.fillWidth: true
                visible: writer.error !== ""
                AppIcon { name: "error"; color: AppColors.error; size: 18 }
                Label { Layout.fillWidth: true; text: writer.error; color: AppColors.error; wrapMode: Text.WordWrap }
            }

            AppButton {
                objectName: "createSpaceButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                iconName: "check"
                text: "Créer l'espace de gestion"
                busy: writer.busy
                onClicked: page.submit()
            }
        }
    }
}
