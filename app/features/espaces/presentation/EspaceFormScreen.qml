pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Nouvel espace de gestion": one page; the space is made, then its photos
// (up to five) go one request each. Checked only on submission.
PageScaffold {
    id: page
    asksBeforeDiscarding: true
    objectName: "espaceFormScreen"
    saving: writer.busy
    title: "Nouvel espace de gestion"
    backIcon: "close"
    property var photos: []
    property string typeCode: ""

    function required(t) { return t.trim() === "" ? "Champ requis" : "" }
    function submit() {
        // Every field is checked, so that each shows its own error.
        let ok = true
        for (const valid of [nom.validate(), commune.validate(), adresse.validate(), capacite.validate(),
                             superficie.validate(), caution.validate(), acompte.validate()])
            ok = ok && valid
        typeError.visible = typeCode === ""
        if (!ok || typeCode === "")
            return
        writer.createGestion({ nom: nom.text, type: typeCode, commune: commune.text, quartier: quartier.text,
                               adresse: adresse.text, capaciteMax: capacite.text, superficie: superficie.text,
                               cautionMontant: caution.text, acomptePourcentage: acompte.text,
                               description: description.text }, photos)
    }

    EspaceWriter {
        id: writer
        onGestionCreated: (photoWarning) => {
            EspacesUi.reloadList()
            EspacesUi.created("app")
            if (photoWarning !== "")
                Shell.showSnackTone(photoWarning, "warning", 6000)
            Navigator.pop()
        }
    }
    EspacePhotoSourceSheet {
        id: photoSource
        onPicked: (paths) => page.photos = page.photos.concat(paths).slice(0, 5)
    }
    function addPhotos() {
        if (photos.length >= 5) {
            Shell.showSnackTone("Maximum 5 photos atteint", "warning", 3000)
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
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: form.implicitHeight + 48
        flickableDirection: Flickable.VerticalFlick
        clip: true

        ColumnLayout {
            id: form
            x: Math.max(Responsive.hPad(flick.width), (flick.width - width) / 2)
            y: 16
            width: Math.min(flick.width - 2 * Responsive.hPad(flick.width), 760)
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
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        font: AppTheme.bodySmall
                        color: AppColors.info
                        text: "Espace de gestion : il reste dans l’application (caisse, réservations, calendrier) et n’est jamais publié sur Zelka. Pour paraître sur le site, créez plutôt une annonce Zelka."
                    }
                }
            }

            SectionTitle { text: "Photos (" + page.photos.length + "/5)"; color: AppColors.gold; font.bold: true }
            // One row of 100 px tiles, scrolled sideways when it is wider
            // than the page.
            Flickable {
                Layout.fillWidth: true
                Layout.preferredHeight: 110
                contentWidth: strip.width
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
            Row {
                id: strip
                anchors.verticalCenter: parent.verticalCenter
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
                        Label { textFormat: Text.PlainText; horizontalAlignment: Text.AlignHCenter; text: page.photos.length === 0 ? "Ajouter des\nphotos" : "Ajouter"; font: AppTheme.bodySmall; color: AppColors.textMuted }
                    }
                    MouseArea {
                        Accessible.role: Accessible.Button
                        Accessible.name: "Ajouter des photos"
                        Accessible.onPressAction: clicked(null)
                        anchors.fill: parent
                        onClicked: page.addPhotos()
                    }
                }
                Repeater {
                    model: page.photos
                    Item {
                        id: tile
                        required property string modelData
                        required property int index
                        width: 100; height: 100
                        Image {
                            id: thumb
                            anchors.fill: parent
                            source: (tile.modelData.startsWith("/") ? "file://" : "file:///") + tile.modelData
                            fillMode: Image.PreserveAspectCrop
                            sourceSize.width: 200
                            sourceSize.height: 200
                            asynchronous: true
                        }
                        // A format this computer cannot show still goes with the space.
                        Rectangle {
                            anchors.fill: parent
                            visible: thumb.status === Image.Error
                            color: AppColors.card
                            AppIcon { anchors.centerIn: parent; name: "image"; size: 24; color: AppColors.textMuted }
                        }
                        // A small red disc with a cross: takes this photo out.
                        Rectangle {
                            objectName: "removePhoto_" + tile.index
                            anchors { top: parent.top; right: parent.right; margins: 4 }
                            width: 24; height: 24; radius: 12
                            color: AppColors.error
                            AppIcon { anchors.centerIn: parent; name: "close"; color: "white"; size: 14 }
                            MouseArea {
                                Accessible.role: Accessible.Button
                                Accessible.name: "Retirer la photo " + (tile.index + 1)
                                Accessible.onPressAction: clicked(null)
                                anchors.fill: parent
                                anchors.margins: -6
                                cursorShape: Qt.PointingHandCursor
                                onClicked: { const p = page.photos.slice(); p.splice(tile.index, 1); page.photos = p }
                            }
                        }
                    }
                }
            }
            }

            SectionTitle { text: "Identité"; color: AppColors.gold; font.bold: true }
            AppTextField { id: nom; checkWhileTyping: false; objectName: "nomField"; Layout.fillWidth: true; label: "Nom de l'espace"; validator: page.required
                           limite: TextBounds.of("POST /vovad/espaces", "nom") }
            // Laid out like the text fields: the label above, a bordered box.
            Label {
                textFormat: Text.PlainText
                text: "Type d'espace"
                font: AppTheme.titleMedium
                color: typeError.visible ? AppColors.error : type.activeFocus ? AppColors.gold : AppColors.textMuted
            }
            AppComboBox {
                id: type
                objectName: "typeField"
                Layout.fillWidth: true
                Layout.topMargin: -6
                model: EspacesUi.typeOptions()
                textRole: "label"
                valueRole: "code"
                currentIndex: -1
                hasError: typeError.visible
                onActivated: { page.typeCode = currentValue; typeError.visible = false }
            }
            Label { textFormat: Text.PlainText; id: typeError; objectName: "typeError"; visible: false; text: "Sélectionnez un type"; color: AppColors.error; font: AppTheme.bodySmall }

            SectionTitle { text: "Localisation"; color: AppColors.gold; font.bold: true }
            AppTextField { id: commune; checkWhileTyping: false; objectName: "communeField"; Layout.fillWidth: true; label: "Commune"; validator: page.required
                           limite: TextBounds.of("POST /vovad/espaces", "commune") }
            AppTextField { id: quartier; checkWhileTyping: false; objectName: "quartierField"; Layout.fillWidth: true; label: "Quartier (optionnel)"
                           limite: TextBounds.of("POST /vovad/espaces", "quartier") }
            AppTextField { id: adresse; checkWhileTyping: false; objectName: "adresseField"; Layout.fillWidth: true; label: "Adresse complète"; validator: page.required
                           limite: TextBounds.of("POST /vovad/espaces", "adresse") }

            SectionTitle { text: "Capacité & superficie"; color: AppColors.gold; font.bold: true }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                AppTextField { id: capacite; checkWhileTyping: false; objectName: "capaciteField"; Layout.fillWidth: true; Layout.alignment: Qt.AlignTop; label: "Capacité max (pers.)"
                               validator: t => t.trim() === "" ? "Requis" : EspacesUi.figureProblem("capaciteMax", t)
                               input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeys } }
                AppTextField { id: superficie; checkWhileTyping: false; objectName: "superficieField"; Layout.fillWidth: true; Layout.alignment: Qt.AlignTop; label: "Superficie (m²)"
                               validator: t => EspacesUi.figureProblem("superficie", t)
                               input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeys } }
            }

            SectionTitle { text: "Conditions financières"; color: AppColors.gold; font.bold: true }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                AppTextField { id: caution; checkWhileTyping: false; objectName: "cautionField"; Layout.fillWidth: true; Layout.alignment: Qt.AlignTop; label: "Caution (FCFA)"
                               validator: t => EspacesUi.figureProblem("cautionMontant", t)
                               input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeysWithPoint } }
                AppTextField { id: acompte; checkWhileTyping: false; objectName: "acompteField"; Layout.fillWidth: true; Layout.alignment: Qt.AlignTop; label: "Acompte (%)"; text: "50"
                               validator: t => EspacesUi.figureProblem("acomptePourcentage", t)
                               input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeys } }
            }

            SectionTitle { text: "Description"; color: AppColors.gold; font.bold: true }
            FontMetrics { id: lines; font: description.font }
            // Three lines to start with, growing up to six, then scrolling.
            ScrollView {
                id: descriptionBox
                Layout.fillWidth: true
                readonly property real chrome: description.topPadding + description.bottomPadding
                Layout.preferredHeight: Math.min(Math.max(description.implicitHeight, 3 * lines.lineSpacing + chrome),
                                                 6 * lines.lineSpacing + chrome)
                TextArea {
                    id: description
                    objectName: "descriptionField"
                    // Typed by the user (a binding never gives it focus): the form asks before losing it.
                    onTextChanged: if (activeFocus) page.typedInput = true
                    placeholderText: "Description (optionnel)"
                    placeholderTextColor: AppColors.textMuted
                    wrapMode: TextArea.Wrap
                    font: AppTheme.bodyLarge
                    color: AppColors.textPrimary
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 13
                    bottomPadding: 13
                    topInset: 0
                    bottomInset: 0
                    selectByMouse: true
                    background: Rectangle {
                        radius: 12
                        color: Qt.rgba(AppColors.textPrimary.r, AppColors.textPrimary.g, AppColors.textPrimary.b, 0.03)
                        border.width: description.activeFocus ? 2 : 1
                        border.color: description.activeFocus ? AppColors.gold : AppColors.border
                    }
                }
            }

            RowLayout {
                objectName: "formError"
                Layout.fillWidth: true
                visible: writer.error !== ""
                AppIcon { name: "error"; color: AppColors.error; size: 18 }
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: writer.error; color: AppColors.error; wrapMode: Text.WordWrap }
            }

            Label {
                objectName: "createProgress"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: writer.busy && writer.progress !== ""
                text: writer.progress
                color: AppColors.textMuted
                font: AppTheme.bodySmall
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
