import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtMultimedia
import Zelka.App

// The scanner's face: the live camera, cropped to fill, when the computer
// has one; otherwise (or when the camera fails) a field to type or paste
// the code and a button to open an image of it. Every way ends in
// `detected(codes)`. The camera runs only while `active`.
//
//   CodeScannerView { anchors.fill: parent; active: visible
//                     onDetected: (codes) => flow.onDetect(codes) }
Item {
    id: root

    property bool active: visible
    readonly property alias scanner: scanner
    readonly property bool cameraShown: scanner.hasCamera && scanner.cameraError === ""

    // A screen that checks typed codes itself hands its check here: given
    // the field's text, it says whether it took the code. The field empties
    // only then; otherwise the code stays, with `typedWait` saying why.
    // Without it, a typed code is one more detection.
    property var takeTyped: null
    property string typedWait: ""

    signal detected(var codes)

    // The preview leaves the session before the window's scene goes.
    Component.onDestruction: {
        scanner.videoOutput = null
        scanner.active = false
    }

    // Declared before the scanner: the preview (and its video sink) goes
    // first, the session after it.
    VideoOutput {
        id: preview
        objectName: "scanPreview"
        anchors.fill: parent
        visible: root.cameraShown
        fillMode: VideoOutput.PreserveAspectCrop
    }

    CodeScanner {
        id: scanner
        active: root.active && scanner.hasCamera
        videoOutput: root.cameraShown ? preview : null
        onDetected: (codes) => root.detected(codes)
    }

    Flickable {
        id: manualFlick
        anchors.fill: parent
        visible: !root.cameraShown
        contentHeight: Math.max(height, manual.implicitHeight + 32)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        AppCard {
            id: manual
            objectName: "scanManualPanel"
            width: Math.min(manualFlick.width - 32, 440)
            x: (manualFlick.width - width) / 2
            y: Math.max(16, (manualFlick.height - implicitHeight) / 2)
            padding: 16

            ColumnLayout {
                width: parent.width
                spacing: 10

                Label {
                    objectName: "scanCameraError"
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    visible: scanner.cameraError !== ""
                    text: scanner.cameraError
                    font: AppTheme.bodyMedium
                    color: AppColors.error
                    wrapMode: Text.WordWrap
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: scanner.hasCamera ? "Saisissez ou collez le code, ou ouvrez une image du code."
                                            : "Aucune caméra sur cet ordinateur : saisissez ou collez le code, ou ouvrez une image du code."
                    font: AppTheme.bodyMedium
                    color: AppColors.textMuted
                    wrapMode: Text.WordWrap
                }
                AppTextField {
                    id: codeField
                    objectName: "scanCodeField"
                    Layout.fillWidth: true
                    iconName: "qr_code"
                    placeholderText: "Code"
                    onAccepted: root.submitTyped()
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    AppButton {
                        objectName: "scanImageButton"
                        Layout.fillWidth: true
                        variant: "outlined"
                        iconName: "image"
                        text: "Ouvrir une image"
                        busy: scanner.readingImage
                        onClicked: scanner.openImage()
                    }
                    AppButton {
                        objectName: "scanSubmitButton"
                        Layout.fillWidth: true
                        text: "Valider"
                        enabled: codeField.text.trim() !== ""
                        onClicked: root.submitTyped()
                    }
                }
                Label {
                    objectName: "scanTypedWait"
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    visible: root.typedWait !== "" && codeField.text.trim() !== ""
                    text: root.typedWait
                    font: AppTheme.bodySmall
                    color: AppColors.warning
                    wrapMode: Text.WordWrap
                }
                Label {
                    objectName: "scanNotice"
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    visible: scanner.notice !== ""
                    text: scanner.notice
                    font: AppTheme.bodySmall
                    color: AppColors.error
                    wrapMode: Text.WordWrap
                }
            }
        }
    }

    function submitTyped() {
        if (root.takeTyped) {
            if (root.takeTyped(codeField.text))
                codeField.text = ""
            return
        }
        scanner.submitText(codeField.text)
        codeField.text = ""
    }
}
