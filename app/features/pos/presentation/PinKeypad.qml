import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Four dots and a 3 × 4 keypad over a PinPad. `tone` colours the filled dots.
// The keyboard's digits type the PIN too (Backspace erases) once the keypad
// shows; the message under the dots has its room kept, so the keys stay
// where they are whether it shows or not.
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

    readonly property bool waiting: keypad.pad ? keypad.pad.attente > 0 : false

    focus: true
    onVisibleChanged: if (visible) forceActiveFocus()
    Component.onCompleted: if (visible) forceActiveFocus()
    Keys.onPressed: (event) => {
        if (event.text.length === 1 && event.text >= "0" && event.text <= "9" && !event.modifiers) {
            if (!keypad.waiting)
                keypad.digit(event.text)
            event.accepted = true
        } else if (event.key === Qt.Key_Backspace || event.key === Qt.Key_Delete) {
            keypad.erase()
            event.accepted = true
        }
    }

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

    // Room for the longer of the two messages, shown or not.
    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(errorLabel.implicitHeight, waitLabel.implicitHeight)

        Label {
            objectName: keypad.keyPrefix + "error"
            id: errorLabel
            textFormat: Text.PlainText
            width: parent.width
            visible: keypad.pad && keypad.pad.erreur && keypad.pad.attente === 0
            horizontalAlignment: Text.AlignHCenter
            text: keypad.errorText
            color: AppColors.error
        }
        Label {
            objectName: keypad.keyPrefix + "wait"
            id: waitLabel
            textFormat: Text.PlainText
            width: parent.width
            visible: keypad.pad && keypad.pad.attente > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Trop d’essais. Réessayez dans " + (keypad.pad ? keypad.pad.attente : 0) + " s."
            color: AppColors.error
        }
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
                enabled: modelData !== "" && (!keypad.pad || !keypad.waiting || eraser)
                flat: true
                // The keypad keeps the keyboard: typed digits go on after a tap.
                focusPolicy: Qt.NoFocus
                text: modelData
                font: AppTheme.titleLarge
                contentItem: Label {
                    textFormat: Text.PlainText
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
