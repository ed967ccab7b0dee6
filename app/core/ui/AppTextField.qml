import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelka.App

// A text field with its label above, an optional leading icon, and its
// error message below. `validator` maps the text to "" or a message;
// `validate()` runs it and shows the result. A message set from outside
// (`errorText`, e.g. the server's answer) shows the same way. Once a message
// shows, each edit re-checks, so it goes away as soon as the text is fixed.
//
//   AppTextField {
//       id: email
//       objectName: "emailField"
//       label: "Email"
//       iconName: "mail"
//       inputMethodHints: Qt.ImhEmailCharactersOnly
//       validator: t => Validators.required(t) || Validators.email(t)
//   }
//   if (email.validate() && password.validate()) login.submit(email.text, password.text)
//
// `password: true` masks the text and adds an eye button (objectName
// "<objectName>Eye", also `revealButton`) that shows it.
FocusScope {
    id: root

    property string label: ""
    property alias placeholderText: input.placeholderText
    property string iconName: ""
    property var validator: null
    property string errorText: ""
    property bool password: false
    property bool revealed: false
    property alias text: input.text
    property alias inputMethodHints: input.inputMethodHints
    property alias maximumLength: input.maximumLength
    property alias readOnly: input.readOnly
    readonly property alias input: input
    readonly property alias revealButton: eye
    readonly property bool hasError: errorText !== ""

    signal accepted()
    signal textEdited()

    function check(value) { return validator ? (validator(value) || "") : "" }

    // Shows the validator's message, or clears it; true when the text passes.
    function validate() {
        errorText = check(text)
        return errorText === ""
    }

    implicitWidth: 280
    implicitHeight: column.implicitHeight
    activeFocusOnTab: false

    Column {
        id: column
        width: parent.width
        spacing: 6

        Label {
            visible: root.label !== ""
            text: root.label
            font: AppTheme.titleMedium
            color: root.hasError ? AppColors.error : input.activeFocus ? AppColors.gold : AppColors.textMuted
        }

        TextField {
            id: input
            objectName: root.objectName ? root.objectName + "Input" : ""
            width: parent.width
            focus: true
            echoMode: root.password && !root.revealed ? TextInput.Password : TextInput.Normal
            leftPadding: root.iconName !== "" ? 44 : 14
            rightPadding: root.password ? 48 : 14
            topPadding: 13
            bottomPadding: 13
            topInset: 0
            bottomInset: 0
            font: AppTheme.bodyLarge
            color: AppColors.textPrimary
            placeholderTextColor: AppColors.textMuted
            selectByMouse: true
            selectedTextColor: "white"
            selectionColor: AppColors.gold
            Material.accent: AppColors.gold

            onAccepted: root.accepted()
            onTextEdited: {
                if (root.hasError)
                    root.errorText = root.check(text)
                root.textEdited()
            }

            background: Rectangle {
                radius: 12
                color: Qt.rgba(AppColors.textPrimary.r, AppColors.textPrimary.g, AppColors.textPrimary.b, 0.03)
                border.width: input.activeFocus || root.hasError ? 2 : 1
                border.color: root.hasError ? AppColors.error : input.activeFocus ? AppColors.gold : AppColors.border
            }

            AppIcon {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                visible: root.iconName !== ""
                name: root.iconName
                size: 20
                color: input.activeFocus ? AppColors.gold : AppColors.textMuted
            }

            AbstractButton {
                id: eye
                objectName: root.objectName ? root.objectName + "Eye" : ""
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                visible: root.password
                // Tab goes from field to field, not through the eye.
                focusPolicy: Qt.NoFocus
                onClicked: root.revealed = !root.revealed
                contentItem: AppIcon {
                    name: root.revealed ? "eye_off" : "eye"
                    size: 20
                    color: AppColors.textMuted
                }
            }
        }

        Label {
            objectName: root.objectName ? root.objectName + "Error" : ""
            width: parent.width
            visible: root.hasError
            text: root.errorText
            font: AppTheme.bodySmall
            color: AppColors.error
            wrapMode: Text.WordWrap
        }
    }
}
