import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtMultimedia
import Zelka.App

// "Signaler un incident": the type, what happened, an optional photo, the
// equipment and an estimated cost. Saving hands the fields to `saved` and
// closes at once; closing any other way drops what was typed.
BottomSheet {
    id: sheet

    property var types: []
    property string chosenType: "autre"
    property string photoPath: ""
    property bool cameraBusy: cameraLoader.active || chooser.busy

    signal saved(string type, string description, string photoPath, string equipement, string cout)

    objectName: "incidentSheet"
    resizable: false
    maxHeightRatio: 1

    function submit() {
        if (description.text.trim() === "" || !cout.validate())
            return
        sheet.saved(sheet.chosenType, description.text, sheet.photoPath, equipement.text, cout.text)
        sheet.close()
    }

    function pickPhoto() {
        if (sheet.cameraBusy)
            return
        if (devices.videoInputs.length > 0)
            cameraLoader.active = true
        else
            chooser.choose()
    }

    MediaDevices { id: devices }
    PhotoFileChooser {
        id: chooser
        onChosen: (path) => sheet.photoPath = path
    }
    Loader {
        id: cameraLoader
        visible: false
        active: false
        sourceComponent: CameraCaptureDialog {
            onCaptured: (path) => sheet.photoPath = path
            onClosed: cameraLoader.active = false
        }
        onLoaded: item.openFor(TerrainUi.newPhotoPath())
    }

    Row {
        spacing: 10
        AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "warning"; size: 24; color: "#EF4444" }
        Label {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "Signaler un incident"
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
        }
    }

    Label { textFormat: Text.PlainText; text: "Type d'incident"; font: AppTheme.titleMedium; color: AppColors.textMuted }

    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: sheet.types
            delegate: AppChip {
                required property var modelData
                objectName: "typeChip_" + modelData.name
                text: modelData.label
                iconName: modelData.icon
                checked: sheet.chosenType === modelData.name
                onClicked: sheet.chosenType = modelData.name
            }
        }
    }

    AppTextField {
        id: description
        objectName: "incidentDescriptionField"
        width: parent.width
        label: "Description *"
        iconName: "edit"
    }

    Rectangle {
        objectName: "incidentPhotoBox"
        width: parent.width
        height: sheet.photoPath === "" ? 64 : 120
        radius: 12
        color: AppColors.surface
        border.color: sheet.photoPath === "" ? AppColors.border : AppColors.success
        clip: true

        Image {
            id: picture
            anchors.fill: parent
            visible: sheet.photoPath !== ""
            source: sheet.photoPath === "" ? "" : "file:" + sheet.photoPath
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.height: 240
            RoundedCorners { cornerRadius: 12; backdrop: AppColors.card }
        }
        Row {
            anchors.centerIn: parent
            spacing: 10
            visible: sheet.photoPath === ""
            BusyIndicator {
                width: 24; height: 24
                anchors.verticalCenter: parent.verticalCenter
                visible: sheet.cameraBusy
                running: visible
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: !sheet.cameraBusy
                name: "camera"; size: 22; color: AppColors.textMuted
            }
            Label {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: "Ajouter une photo (optionnel)"
                font: AppTheme.bodyMedium
                color: AppColors.textMuted
            }
        }
        MouseArea {
            Accessible.role: Accessible.Button
            Accessible.name: "Ajouter une photo (optionnel)"
            Accessible.onPressAction: clicked(null)
            anchors.fill: parent
            enabled: !sheet.cameraBusy
            cursorShape: Qt.PointingHandCursor
            onClicked: sheet.pickPhoto()
        }
        Rectangle {
            objectName: "incidentPhotoRemove"
            visible: sheet.photoPath !== ""
            anchors { top: parent.top; right: parent.right; margins: 6 }
            width: 28; height: 28; radius: 14
            color: AppColors.error
            AppIcon { anchors.centerIn: parent; name: "close"; size: 16; color: "white" }
            MouseArea { Accessible.role: Accessible.Button; Accessible.name: "Retirer la photo"; Accessible.onPressAction: clicked(null); anchors.fill: parent; onClicked: sheet.photoPath = "" }
        }
    }

    RowLayout {
        width: parent.width
        spacing: 10
        AppTextField {
            id: equipement
            objectName: "incidentEquipementField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Équipement"
            iconName: "package"
        }
        AppTextField {
            id: cout
            objectName: "incidentCoutField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Coût estimé (FCFA)"
            iconName: "wallet"
            inputMethodHints: Qt.ImhDigitsOnly
            input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeys }
            validator: t => Validators.amount(t)
        }
    }

    AppButton {
        objectName: "incidentSaveButton"
        width: parent.width
        variant: "danger"
        text: "Enregistrer l'incident"
        enabled: description.text.trim() !== ""
        onClicked: sheet.submit()
    }
}
