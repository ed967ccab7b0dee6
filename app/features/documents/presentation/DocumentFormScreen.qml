pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// A waiver ("Décharge") or a manual receipt ("Reçu"): filled in, signed on
// screen or left for paper, registered with the back end so it can be
// checked, and handed over as a PDF to share or print.
PageScaffold {
    id: page
    objectName: "documentFormScreen"
    saving: form.generating
    property string type: "decharge"
    property date docDate: new Date()
    property string modePaiement: ""
    property int modele: -1
    title: "Nouveau — " + form.label
    asksBeforeDiscarding: true

    DocumentForm {
        id: form
        objectName: "documentForm"
        type: page.type
        onReady: (job, fileName, shareText) => form.showExportSheet(page, job, form.label, fileName, shareText)
        onNotRegistered: (message) => Shell.showSnackTone(message, "warning", 6000)
    }

    function fields() {
        return {
            nom: nom.text, telephone: tel.text, numeroPiece: piece.text, montant: montant.text,
            objet: objet.text, lieu: lieu.text, responsable: responsable.text,
            texte: form.isRecu ? "" : texte.text, modePaiement: form.isRecu ? page.modePaiement : "",
            date: page.docDate
        }
    }
    function generer() {
        const problems = form.verifier(fields())
        nom.errorText = problems.nom || ""
        tel.errorText = problems.telephone || ""
        piece.errorText = problems.numeroPiece || ""
        objet.errorText = problems.objet || ""
        montant.errorText = problems.montant || ""
        lieu.errorText = problems.lieu || ""
        responsable.errorText = problems.responsable || ""
        texteAide.errorText = form.isRecu ? "" : problems.texte || ""
        if (Object.keys(problems).length > 0 || form.generating)
            return
        // An empty pad gives no bytes: that box is left for signing on paper.
        form.generer(fields(), padClient.exportPng(), padOrg.exportPng())
    }
    function appliquer(index) {
        page.modele = index
        texte.text = form.appliquerModele(index, nom.text, montant.text, objet.text, responsable.text, page.docDate)
    }
    function auPlus(n) { return n + " caractères au plus" }
    property string pieceSide: "recto"
    function choisirPiece(side) { pieceSide = side; pieceSheet.open() }
    function choisirDate() { datePicker.selectedDate = page.docDate; datePicker.open() }

    Row {
        parent: page
        x: page.width - width - 12
        y: 8
        z: 2
        AppButton {
            objectName: "documentGenererAction"
            variant: "text"
            text: "Générer"
            iconName: "document"
            onClicked: page.generer()
        }
    }

    DatePickerDialog {
        id: datePicker
        objectName: "documentDatePicker"
        minimumDate: new Date(2020, 0, 1)
        maximumDate: new Date(2100, 0, 1)
        okText: "OK"
        cancelText: "Annuler"
        onAccepted: (date) => page.docDate = new Date(date.getFullYear(), date.getMonth(), date.getDate())
    }

    // Only asked whether the computer has a camera; it uploads nothing.
    ImageUploadService { id: devices }

    BottomSheet {
        id: pieceSheet
        objectName: "pieceSheet"
        title: page.pieceSide === "recto" ? "Recto" : "Verso"
        ItemDelegate {
            id: cameraRow
            objectName: "pieceCamera"
            Accessible.name: "Appareil photo"
            width: parent.width
            // Without a camera the row says so and stays, as the scanners do,
            // rather than closing the sheet on nothing.
            enabled: devices.cameraAvailable
            contentItem: RowLayout {
                spacing: 12
                AppIcon { name: "camera"; size: 20; color: cameraRow.enabled ? AppColors.textPrimary : AppColors.textMuted }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: "Appareil photo"; color: cameraRow.enabled ? AppColors.textPrimary : AppColors.textMuted }
                    Label {
                        objectName: "pieceNoCamera"
                        Layout.fillWidth: true
                        visible: !cameraRow.enabled
                        textFormat: Text.PlainText
                        text: "Aucune caméra sur cet ordinateur : choisissez une photo dans la galerie."
                        font: AppTheme.bodySmall
                        color: AppColors.textMuted
                        wrapMode: Text.WordWrap
                    }
                }
            }
            onClicked: { pieceSheet.close(); cameraLoader.active = true; cameraLoader.item.openFor(form.newCapturePath()) }
        }
        ItemDelegate {
            objectName: "pieceGallery"
            Accessible.name: "Galerie"
            width: parent.width
            contentItem: RowLayout {
                spacing: 12
                AppIcon { name: "image"; size: 20; color: AppColors.textPrimary }
                Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: "Galerie"; color: AppColors.textPrimary }
            }
            onClicked: { pieceSheet.close(); form.choisirPiece(page.pieceSide) }
        }
    }
    Loader {
        id: cameraLoader
        active: false
        sourceComponent: CameraCaptureDialog {
            objectName: "pieceCameraDialog"
            onCaptured: (path) => form.prendrePiece(page.pieceSide, path)
        }
    }

    component Chip: Rectangle {
        id: chip
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: chip.tapped()
        property string text
        property bool selected: false
        signal tapped()
        implicitWidth: chipText.implicitWidth + 24
        implicitHeight: 32
        radius: 16
        color: selected ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.15) : AppColors.surface
        border.color: selected ? AppColors.gold : AppColors.border
        Label {
            id: chipText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: chip.text
            font.bold: chip.selected
            color: chip.selected ? AppColors.gold : AppColors.textMuted
        }
        TapHandler { onTapped: chip.tapped() }
    }
    component Heading: Label {
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.ExtraBold
        color: AppColors.gold
        Layout.topMargin: 8
    }
    component PhotoBox: Rectangle {
        id: box
        Accessible.role: Accessible.Button
        Accessible.name: box.name
        Accessible.onPressAction: box.tapped()
        property string name
        property string source
        signal tapped()
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 100
        radius: 12
        color: AppColors.surface
        border.color: AppColors.border
        clip: true
        Image {
            anchors.fill: parent
            visible: box.source !== ""
            source: box.source
            fillMode: Image.PreserveAspectCrop
        }
        Column {
            anchors.centerIn: parent
            visible: box.source === ""
            spacing: 4
            AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "camera"; size: 24; color: AppColors.textMuted }
            Label { textFormat: Text.PlainText; text: box.name; color: AppColors.textMuted }
        }
        Rectangle {
            visible: box.source !== ""
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 6
            width: 24; height: 24; radius: 12
            color: AppColors.gold
            AppIcon { anchors.centerIn: parent; name: "edit"; size: 14; color: "white" }
        }
        TapHandler { onTapped: box.tapped() }
    }
    component Pad: ColumnLayout {
        id: padBlock
        property string caption
        readonly property bool empty: drawing.empty
        readonly property bool hovered: hover.hovered
        function exportPng() { return drawing.exportPng() }
        Layout.fillWidth: true
        RowLayout {
            Layout.fillWidth: true
            Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: padBlock.caption; color: AppColors.textPrimary; font.bold: true }
            AppButton { objectName: padBlock.objectName + "Clear"; variant: "text"; text: "Effacer"; iconName: "refresh"; onClicked: drawing.clear() }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 130
            radius: 12
            color: "white"
            border.color: AppColors.border
            HoverHandler { id: hover }
            SignaturePad {
                id: drawing
                objectName: padBlock.objectName + "Drawing"
                anchors.fill: parent
                anchors.margins: 4
                PointHandler {
                    acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchScreen | PointerDevice.Stylus
                    acceptedButtons: Qt.LeftButton
                    onActiveChanged: active ? drawing.beginStroke(point.position) : drawing.endStroke()
                    onPointChanged: if (active) drawing.addPoint(point.position)
                }
            }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: body.implicitHeight + 16 + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}
        // Signing on a pad must not scroll the page.
        interactive: !padClient.hovered && !padOrg.hovered

        ColumnLayout {
            id: body
            readonly property real pad: Responsive.hPad(flick.width)
            x: pad
            y: 16
            width: flick.width - 2 * pad
            spacing: 12

            Heading { text: form.isRecu ? "Payeur" : "Bénéficiaire" }
            AppTextField { id: nom; objectName: "docNom"; Layout.fillWidth: true; label: "Nom complet *"; iconName: "person"; checkWhileTyping: false; limite: form.limites.nom; helperText: page.auPlus(form.limites.nom) }
            AppTextField { id: tel; objectName: "docTel"; Layout.fillWidth: true; label: "Téléphone"; iconName: "phone"; inputMethodHints: Qt.ImhDialableCharactersOnly; limite: form.limites.telephone; helperText: page.auPlus(form.limites.telephone) }
            AppTextField { id: piece; objectName: "docPiece"; Layout.fillWidth: true; label: "N° pièce d'identité"; iconName: "person"; limite: form.limites.numeroPiece; helperText: page.auPlus(form.limites.numeroPiece) }
            Label { textFormat: Text.PlainText; text: "Photo de la pièce (recto / verso) — optionnel"; color: AppColors.textMuted; font.pixelSize: 12 }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                PhotoBox { objectName: "docRecto"; name: "Recto"; source: form.recto; onTapped: page.choisirPiece("recto") }
                PhotoBox { objectName: "docVerso"; name: "Verso"; source: form.verso; onTapped: page.choisirPiece("verso") }
            }

            Heading { text: "Détails" }
            AppTextField {
                id: montant
                objectName: "docMontant"
                Layout.fillWidth: true
                label: form.isRecu ? "Montant (FCFA) *" : "Montant (FCFA)"
                iconName: "wallet"
                checkWhileTyping: false
                inputMethodHints: Qt.ImhDigitsOnly
                input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeys }
            }
            Label { visible: form.isRecu; textFormat: Text.PlainText; text: "Mode de paiement"; color: AppColors.textMuted; font: AppTheme.titleMedium }
            Flow {
                Layout.fillWidth: true
                visible: form.isRecu
                spacing: 8
                Repeater {
                    model: form.modesPaiement
                    delegate: Chip {
                        required property string modelData
                        objectName: "mode_" + modelData
                        text: modelData
                        selected: page.modePaiement === modelData
                        onTapped: page.modePaiement = selected ? "" : modelData
                    }
                }
            }
            AppTextField {
                id: objet
                objectName: "docObjet"
                Layout.fillWidth: true
                label: form.isRecu ? "Motif / Pour *" : "Objet *"
                iconName: "notes"
                checkWhileTyping: false
                limite: form.limites.objet
                helperText: page.auPlus(form.limites.objet)
            }
            Heading { visible: !form.isRecu; text: "Modèle" }
            Label {
                visible: !form.isRecu
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: "Choisissez une trame — vous ne remplissez que les pointillés."
                color: AppColors.textMuted
                font.pixelSize: 12
            }
            Flow {
                Layout.fillWidth: true
                visible: !form.isRecu
                spacing: 8
                Repeater {
                    model: form.modeles
                    delegate: Chip {
                        required property string modelData
                        required property int index
                        objectName: "modele_" + index
                        text: modelData
                        selected: page.modele === index
                        onTapped: page.appliquer(index)
                    }
                }
            }
            Label { visible: !form.isRecu; textFormat: Text.PlainText; text: "Texte de la décharge (éditable)"; color: AppColors.textMuted; font: AppTheme.titleMedium }
            ScrollView {
                visible: !form.isRecu
                Layout.fillWidth: true
                Layout.preferredHeight: 140
                TextArea {
                    id: texte
                    objectName: "docTexte"
                    textFormat: TextEdit.PlainText
                    // Its own background drops the style's inset.
                    padding: 12
                    wrapMode: TextEdit.Wrap
                    color: AppColors.textPrimary
                    background: Rectangle { radius: 12; color: AppColors.surface; border.color: texte.activeFocus ? AppColors.gold : AppColors.border }
                    onTextChanged: if (activeFocus) { page.typedInput = true; texteAide.errorText = "" }
                }
            }
            // What the text takes, or why it was refused. A long text goes
            // on over more pages; nothing of it is cut.
            Label {
                id: texteAide
                property string errorText: ""
                objectName: "docTexteAide"
                visible: !form.isRecu
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: errorText !== "" ? errorText : page.auPlus(form.limites.texte)
                font: AppTheme.bodySmall
                color: errorText !== "" ? AppColors.error : AppColors.textMuted
            }

            Heading { text: "Émission" }
            Rectangle {
                objectName: "docDate"
                Accessible.role: Accessible.Button
                Accessible.name: "Date : " + Qt.formatDate(page.docDate, "dd/MM/yyyy")
                Accessible.onPressAction: page.choisirDate()
                Layout.fillWidth: true
                implicitHeight: 48
                radius: 12
                color: AppColors.surface
                border.color: AppColors.border
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    spacing: 10
                    AppIcon { name: "calendar"; size: 20; color: AppColors.textMuted }
                    Label { textFormat: Text.PlainText; text: "Date"; color: AppColors.textMuted }
                    Label {
                        objectName: "docDateText"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: Qt.formatDate(page.docDate, "dd/MM/yyyy")
                        color: AppColors.textPrimary
                    }
                }
                TapHandler { onTapped: page.choisirDate() }
            }
            AppTextField { id: lieu; objectName: "docLieu"; Layout.fillWidth: true; label: "Fait à"; iconName: "building"; text: "Abidjan"; limite: form.limites.lieu; helperText: page.auPlus(form.limites.lieu) }
            AppTextField { id: responsable; objectName: "docResponsable"; Layout.fillWidth: true; label: "Responsable (signataire Zelka)"; iconName: "person"; limite: form.limites.responsable; helperText: page.auPlus(form.limites.responsable) }

            Heading { text: "Signatures" }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: "Faites signer à l'écran, ou laissez vide pour signer sur papier."
                color: AppColors.textMuted
                font.pixelSize: 12
            }
            Pad { id: padClient; objectName: "padClient"; caption: form.isRecu ? "Le client" : "Le déclarant / client" }
            Pad { id: padOrg; objectName: "padOrg"; caption: "Pour Zelka Ridad" }

            AppButton {
                objectName: "documentGenerer"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                Layout.topMargin: 8
                text: form.generating ? (form.progress || "Génération…") : "Générer le PDF"
                iconName: "document"
                busy: form.generating
                onClicked: page.generer()
            }
        }
    }
}
