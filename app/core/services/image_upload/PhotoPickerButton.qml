import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A photo field for forms: a thumbnail of the current picture, a button to
// choose one from the files and, when the computer has a camera, one to
// take a photo. The picture is resized, re-encoded and uploaded to the
// image service; `imageUrl` then holds its address. Failures show in the
// snack bar and under the buttons.
//
//   PhotoPickerButton {
//       imageUrl: produit.photo
//       onUploaded: (url) => produit.photo = url
//   }
ColumnLayout {
    id: root

    property string imageUrl: ""
    property string filesText: imageUrl === "" ? "Ajouter une photo" : "Changer la photo"
    property string cameraText: "Prendre une photo"
    property alias quality: uploader.quality
    property alias maxWidth: uploader.maxWidth
    property alias maxCount: uploader.maxCount
    readonly property alias uploader: uploader

    // Once per uploaded picture, then once with all of them.
    signal uploaded(string url)
    signal uploadedAll(var urls)

    spacing: 8

    // Shows the camera dialog; a new file for every shot.
    function openCamera() {
        if (cameraLoader.active)
            cameraLoader.item.openFor(uploader.newCapturePath())
        else
            cameraLoader.active = true
    }

    ImageUploadService {
        id: uploader
        onUploaded: (urls) => {
            root.imageUrl = urls[urls.length - 1]
            for (let i = 0; i < urls.length; ++i)
                root.uploaded(urls[i])
            root.uploadedAll(urls)
        }
        onFailed: (message) => Shell.showSnack(message, 4000, true)
    }

    Loader {
        id: cameraLoader
        active: false
        sourceComponent: CameraCaptureDialog {
            objectName: "photoCameraDialog"
            onCaptured: (path) => uploader.uploadCameraPhoto(path)
        }
        onLoaded: item.openFor(uploader.newCapturePath())
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Rectangle {
            objectName: "photoThumbnail"
            implicitWidth: 72
            implicitHeight: 72
            radius: 12
            color: AppColors.surface
            border.color: AppColors.border
            clip: true

            AppIcon {
                anchors.centerIn: parent
                visible: thumbnail.status !== Image.Ready
                name: "image"
                size: 28
                color: AppColors.textMuted
            }
            Image {
                id: thumbnail
                anchors.fill: parent
                source: root.imageUrl
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize.width: 144
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8

            AppButton {
                objectName: "photoFilesButton"
                variant: "outlined"
                iconName: "image"
                text: root.filesText
                busy: uploader.busy
                onClicked: uploader.pickFromFiles()
            }
            AppButton {
                objectName: "photoCameraButton"
                variant: "outlined"
                iconName: "camera"
                text: root.cameraText
                visible: uploader.cameraAvailable
                enabled: !uploader.busy
                onClicked: root.openCamera()
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: uploader.busy
        spacing: 4

        ProgressBar {
            objectName: "photoProgress"
            Layout.fillWidth: true
            value: uploader.progress
        }
        Label {
            objectName: "photoStatus"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: uploader.status
            font: AppTheme.bodySmall
            color: AppColors.textMuted
            elide: Text.ElideRight
        }
    }

    Label {
        objectName: "photoError"
        textFormat: Text.PlainText
        Layout.fillWidth: true
        visible: uploader.error !== "" && !uploader.busy
        text: uploader.error
        font: AppTheme.bodySmall
        color: AppColors.error
        wrapMode: Text.WordWrap
    }
}
