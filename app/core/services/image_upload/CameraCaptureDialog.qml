import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtMultimedia
import Zelka.App

// Takes one photo with the computer's camera: a live preview, "Prendre la
// photo" and "Annuler". The camera runs only while the dialog is open.
// `captured(path)` gives the saved shot, which the caller uploads.
//
//   CameraCaptureDialog {
//       id: camera
//       onCaptured: (path) => uploader.uploadCameraPhoto(path)
//   }
//   camera.openFor(uploader.newCapturePath())
Popup {
    id: dialog
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    property string targetPath: ""
    property string errorText: ""

    signal captured(string path)

    function openFor(path) {
        targetPath = path
        errorText = ""
        open()
    }

    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalScrim {}
    focus: true
    closePolicy: Popup.CloseOnEscape
    width: parent ? Math.min(parent.width - 32, 560) : 560
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 20

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }

    background: Rectangle {
        color: AppColors.card
        radius: 20
        border.color: AppColors.border
    }

    MediaDevices { id: devices }

    // A window shut with the dialog open: the preview must leave the
    // session before the window's scene goes, or the video pipeline writes
    // into freed memory.
    Component.onDestruction: {
        session.videoOutput = null
        camera.active = false
    }

    contentItem: ColumnLayout {
        spacing: 16

        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Prendre une photo"
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: width * 3 / 4
            radius: 12
            color: "black"
            clip: true

            VideoOutput {
                id: preview
                anchors.fill: parent
                fillMode: VideoOutput.PreserveAspectCrop
            }

            // Declared after the preview on purpose: children go in the
            // order they were made, so the preview (and its video sink)
            // is gone before the session. The other way round, the sink
            // reaches into the freed session when it is destroyed.
            CaptureSession {
                id: session
                camera: Camera {
                    id: camera
                    cameraDevice: devices.defaultVideoInput
                    active: dialog.visible
                    onErrorOccurred: (error, errorString) => dialog.errorText = "Caméra indisponible : " + errorString
                }
                imageCapture: ImageCapture {
                    id: imageCapture
                    onImageSaved: (requestId, path) => {
                        dialog.captured(path)
                        dialog.close()
                    }
                    onErrorOccurred: (requestId, error, message) => dialog.errorText = "La photo n'a pas pu être prise : " + message
                }
                // Attached only while shown: a closed dialog holds no
                // video pipeline.
                videoOutput: dialog.visible ? preview : null
            }
        }

        Label {
            objectName: "cameraError"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: dialog.errorText !== ""
            text: dialog.errorText
            font: AppTheme.bodyMedium
            color: AppColors.error
            wrapMode: Text.WordWrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            AppButton {
                objectName: "cameraCancelButton"
                Layout.fillWidth: true
                variant: "text"
                text: "Annuler"
                onClicked: dialog.close()
            }
            AppButton {
                objectName: "cameraShootButton"
                Layout.fillWidth: true
                iconName: "camera"
                text: "Prendre la photo"
                enabled: imageCapture.readyForCapture
                onClicked: imageCapture.captureToFile(dialog.targetPath)
            }
        }
    }
}
