import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Four dots and a 3 × 4 keypad over a PinPad. `tone` colours the filled dots.
ColumnLayout {
    id: keypad
    property var pad
    property color tone: AppColors.gold
    property string errorText: "Code PIN incorrect"
    // Names the keys ("<prefix>1", "<prefix>erase") and the messages.
    property string keyPrefix: "pinKey_"
    signal digit(string value)
    signal erase()

    spacing: 12

    Row {
        Layout.alignment: Qt.AlignHCenter
        spacing: 14
        Repeater {
            model: 4
            Rectangle {
                required property int index
                width: 16; height: 16; radius: 8
                color: keypad.pad && index < keypad.pad.saisis ? keypad.tone : "transparent"
                border.width: 2
                border.color: keypad.pad && index < keypad.pad.saisis ? keypad.tone : AppColors.border
            }
        }
    }

    Label {
        objectName: keypad.keyPrefix + "error"
        Layout.fillWidth: true
        visible: keypad.pad && keypad.pad.erreur && keypad.pad.attente === 0
        horizontalAlignment: Text.AlignHCenter
        text: keypad.errorText
        color: AppColors.error
    }
    Label {
        objectName: keypad.keyPrefix + "wait"
        Layout.fillWidth: true
        visible: keypad.pad && keypad.pad.attente > 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Trop d’essais. Réessayez dans " + (keypad.pad ? keypad.pad.attente : 0) + " s."
        color: AppColors.error
    }

    GridLayout {
        Layout.alignment: Qt.AlignHCenter
        columns: 3
        rowSpacing: 10
        columnSpacing: 10
        Repeater {
            model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", "⌫"]
            Button {
                id: key
                required property string modelData
                objectName: keypad.keyPrefix + (modelData === "⌫" ? "erase" : modelData)
                readonly property bool eraser: modelData === "⌫"
                Layout.preferredWidth: 72
                Layout.preferredHeight: 52
                // The empty cell keeps its place so "0" stays in the middle.
                opacity: modelData === "" ? 0 : 1
                enabled: modelData !== "" && (!keypad.pad || keypad.pad.attente === 0 || eraser)
                flat: true
                text: modelData
                font: AppTheme.titleLarge
                contentItem: Label {
                    text: key.text
                    font: key.font
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: key.eraser ? AppColors.error : AppColors.textPrimary
                    opacity: key.enabled ? 1 : 0.4
                }
                background: Rectangle {
                    radius: 12
                    color: key.eraser ? Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.1)
                                      : key.down ? AppColors.border : AppColors.surface
                }
                onClicked: eraser ? keypad.erase() : keypad.digit(modelData)
            }
        }
    }
}
