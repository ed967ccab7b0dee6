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
            (cameraLoader.item as CameraCaptureDialog).openFor(devices.newCapturePath())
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
            onLoaded: (item as CameraCaptureDialog).openFor(devices.newCapturePath())
        }
        // Plain rows, not a repeater's delegates: they call into the sheet,
        // and this file cannot bind its components (Qt 6.4's Loader refuses
        // bound ones).
        SourceRow {
            key: "gallery"; iconName: "image"; label: "Galerie"
            onClicked: {
                sheet.close()
                files.pick(sheet.remaining)
            }
        }
        SourceRow {
            key: "camera"; iconName: "camera"; label: "Appareil photo"
            visible: devices.cameraAvailable
            onClicked: {
                sheet.close()
                sheet.openCamera()
            }
        }
    }
    component SourceRow: ItemDelegate {
        id: row
        property string key
        property string iconName
        property string label
        objectName: "photoSource_" + key
        Accessible.name: label
        width: parent.width
        height: visible ? implicitHeight : 0
        contentItem: RowLayout {
            spacing: 16
            AppIcon { name: row.iconName; color: AppColors.gold; size: 22 }
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: row.label; font: AppTheme.bodyLarge; color: AppColors.textPrimary }
        }
    }
}
