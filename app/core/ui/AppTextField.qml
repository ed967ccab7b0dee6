import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelka.App

// A text field with its label above, an optional leading icon, and its
// error message below. `validator` maps the text to "" or a message;
// `validate()` runs it and shows the result. A message set from outside
// (`errorText`, e.g. the server's answer) shows the same way. Once a message
// shows, each edit re-checks, so it goes away as soon as the text is fixed;
// forms that check only when submitted turn that off (`checkWhileTyping`).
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
// `helperText` shows under the field, muted, while it has no error: what
// the field takes ("120 caractères au plus").
//
// `limite` is the most characters the back end takes for what the field
// sends (TextBounds.of(route, key)): the field takes no more, and once its
// text nears the bound it shows its count under its right edge ("72/80",
// objectName "<objectName>Count").
//
// `lightSurface: true` draws the field for a light panel whatever the
// theme (the light set's colours), e.g. on a white card over a photo.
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
    property string helperText: ""
    property bool checkWhileTyping: true
    property bool password: false
    property bool revealed: false
    property int limite: 0
    readonly property bool nearLimite: limite > 0 && input.length >= Math.ceil(limite * 0.8)
    property alias text: input.text
    property alias inputMethodHints: input.inputMethodHints
    property alias maximumLength: input.maximumLength
    property alias readOnly: input.readOnly
    readonly property alias input: input
    readonly property alias revealButton: eye
    readonly property bool hasError: errorText !== ""
    property bool lightSurface: false
    // The light set (AppColorsData::light()) when on a light panel.
    readonly property color textColor: lightSurface ? "#0A0A0F" : AppColors.textPrimary
    readonly property color mutedColor: lightSurface ? "#666680" : AppColors.textMuted
    readonly property color lineColor: lightSurface ? "#E5E5EA" : AppColors.border
    readonly property color errorColor: lightSurface ? "#DC2626" : AppColors.error

    signal accepted()
    signal textEdited()

    // Tells the page holding the field that the user typed something: a
    // form page (PageScaffold with asksBeforeDiscarding) then asks before
    // Escape, Alt+Left or its close button throws it away.
    function noteTypedInput() {
        for (let item = root.parent; item; item = item.parent) {
            if (item.asksBeforeDiscarding !== undefined) {
                item.typedInput = true
                return
            }
        }
    }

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
            textFormat: Text.PlainText
            visible: root.label !== ""
            text: root.label
            font: AppTheme.titleMedium
            color: root.hasError ? root.errorColor : input.activeFocus ? AppColors.gold : root.mutedColor
        }

        TextField {
            id: input
            objectName: root.objectName ? root.objectName + "Input" : ""
            // What the field asks for, for a screen reader: its label, else its hint.
            Accessible.name: root.label !== "" ? root.label : placeholderText
            width: parent.width
            focus: true
            echoMode: root.password && !root.revealed ? TextInput.Password : TextInput.Normal
            maximumLength: root.limite > 0 ? root.limite : 32767
            leftPadding: root.iconName !== "" ? 44 : 14
            rightPadding: root.password ? 48 : 14
            topPadding: 13
            bottomPadding: 13
            topInset: 0
            bottomInset: 0
            font: AppTheme.bodyLarge
            color: root.textColor
            placeholderTextColor: root.mutedColor
            selectByMouse: true
            selectedTextColor: "white"
            selectionColor: AppColors.gold
            Material.accent: AppColors.gold

            onAccepted: root.accepted()
            onTextEdited: {
                if (root.hasError && root.checkWhileTyping)
                    root.errorText = root.check(text)
                root.textEdited()
                root.noteTypedInput()
            }

            background: Rectangle {
                radius: 12
                color: Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.03)
                border.width: input.activeFocus || root.hasError ? 2 : 1
                border.color: root.hasError ? root.errorColor : input.activeFocus ? AppColors.gold : root.lineColor
            }

            AppIcon {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                visible: root.iconName !== ""
                name: root.iconName
                size: 20
                color: input.activeFocus ? AppColors.gold : root.mutedColor
            }

            AbstractButton {
                id: eye
                objectName: root.objectName ? root.objectName + "Eye" : ""
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                hoverEnabled: true
                visible: root.password
                // Tab goes from field to field, not through the eye.
                focusPolicy: Qt.NoFocus
                Accessible.name: root.revealed ? "Masquer le mot de passe" : "Afficher le mot de passe"
                onClicked: root.revealed = !root.revealed
                contentItem: Item {
                    AppIcon {
                        anchors.centerIn: parent
                        name: root.revealed ? "eye_off" : "eye"
                        size: 20
                        color: eye.hovered ? root.textColor : root.mutedColor
                    }
                }
            }
        }

        // The message on the left, the count on the right.
        Item {
            width: parent.width
            readonly property bool showsHelp: !root.hasError && root.helperText !== ""
            // From the conditions, not from the labels' visible, which
            // follows this item's own.
            visible: root.hasError || showsHelp || root.nearLimite
            height: Math.max(root.hasError ? errorLabel.implicitHeight : 0, showsHelp ? helpLabel.implicitHeight : 0,
                             root.nearLimite ? countLabel.implicitHeight : 0)

            Label {
                id: errorLabel
                objectName: root.objectName ? root.objectName + "Error" : ""
                textFormat: Text.PlainText
                width: parent.width - (root.nearLimite ? countLabel.implicitWidth + 8 : 0)
                visible: root.hasError
                text: root.errorText
                font: AppTheme.bodySmall
                color: root.errorColor
                wrapMode: Text.WordWrap
            }

            Label {
                id: helpLabel
                objectName: root.objectName ? root.objectName + "Help" : ""
                textFormat: Text.PlainText
                width: parent.width - (root.nearLimite ? countLabel.implicitWidth + 8 : 0)
                visible: parent.showsHelp
                text: root.helperText
                font: AppTheme.bodySmall
                color: root.mutedColor
                wrapMode: Text.WordWrap
            }

            Label {
                id: countLabel
                objectName: root.objectName ? root.objectName + "Count" : ""
                anchors.right: parent.right
                textFormat: Text.PlainText
                visible: root.nearLimite
                text: input.length + "/" + root.limite
                font: AppTheme.bodySmall
                color: input.length >= root.limite ? AppColors.warning : root.mutedColor
                Accessible.name: input.length + " caractères sur " + root.limite
            }
        }
    }
}
