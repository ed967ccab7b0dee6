import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Ajouter une photo": from the files ("Galerie") or, when the computer has
// a camera, one shot taken now ("Appareil photo"). `picked(paths)` gives
// the files chosen, at most `remaining` of them; a cancelled pick or shot
// gives nothing.
BottomSheet {
    id: sheet
    objectName: "photoSourceSheet"
    property int remaining: 1
    title: "Ajouter une photo"

    signal picked(var paths)

    // Only asked for its camera list and its capture paths; it never
    // uploads anything here (the forms send the files themselves).
    ImageUploadService { id: devices }
    EspacePhotoPicker { id: files; onPicked: (paths) => sheet.picked(paths.slice(0, sheet.remaining)) }

    function openCamera() {
        if (cameraLoader.active)
            cameraLoader.item.openFor(devices.newCapturePath())
        else
            cameraLoader.active = true
    }

    Column {
        width: parent.width
        // The camera dialog sits in the window's overlay; it lives here only
        // so that it is made on first use.
        Loader {
            id: cameraLoader
            active: false
            sourceComponent: CameraCaptureDialog {
                objectName: "espaceCameraDialog"
                onCaptured: (path) => sheet.picked([path])
            }
            onLoaded: item.openFor(devices.newCapturePath())
        }
        Repeater {
            model: [{ key: "gallery", icon: "image", label: "Galerie", shown: true },
                    { key: "camera", icon: "camera", label: "Appareil photo", shown: devices.cameraAvailable }]
            ItemDelegate {
                required property var modelData
                objectName: "photoSource_" + modelData.key
                width: parent.width
                visible: modelData.shown
                height: visible ? implicitHeight : 0
                contentItem: RowLayout {
                    spacing: 16
                    AppIcon { name: modelData.icon; color: AppColors.gold; size: 22 }
                    Label { Layout.fillWidth: true; text: modelData.label; font: AppTheme.bodyLarge; color: AppColors.textPrimary }
                }
                onClicked: {
                    sheet.close()
                    if (modelData.key === "gallery")
                        files.pick(sheet.remaining)
                    else
                        sheet.openCamera()
                }
            }
        }
    }
}
