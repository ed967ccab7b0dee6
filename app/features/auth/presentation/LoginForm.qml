import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelka.App

// The sign-in form, in its narrow look (theme colours) or its wide one (a
// light panel whatever the theme). The state stays when the look changes.
Column {
    id: form
    property bool wide: false
    property bool busy: false
    property string error: ""
    signal submit(string identifier, string password, bool stayConnected)
    signal register()
    signal invite()
    signal privacy()
    signal terms()

    readonly property color textColor: wide ? "#0A0A0F" : AppColors.textPrimary
    readonly property color mutedColor: wide ? "#666680" : AppColors.textMuted

    function trySubmit() {
        const okId = identifier.validate()
        const okPassword = password.validate()
        if (okId && okPassword)
            form.submit(identifier.text, password.text, stay.checked)
    }

    spacing: 14

    // Checked only when the form is submitted.
    AppTextField {
        id: identifier
        checkWhileTyping: false
        objectName: "loginField"
        width: parent.width
        lightSurface: form.wide
        label: form.wide ? "" : "Email ou nom d'utilisateur"
        placeholderText: form.wide ? "Email ou nom d'utilisateur" : ""
        iconName: "person"
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        validator: function(text) {
            if (text.trim() === "")
                return form.wide ? "Entrez votre identifiant" : "Renseignez votre email ou nom d'utilisateur"
            return ""
        }
        KeyNavigation.tab: password.input
        onAccepted: password.input.forceActiveFocus()
    }

    AppTextField {
        id: password
        checkWhileTyping: false
        objectName: "passwordField"
        width: parent.width
        lightSurface: form.wide
        label: form.wide ? "" : "Mot de passe"
        placeholderText: form.wide ? "Mot de passe" : ""
        iconName: "lock"
        password: true
        validator: function(text) {
            if (text === "")
                return form.wide ? "Entrez votre mot de passe" : "Mot de passe requis"
            return ""
        }
        onAccepted: form.trySubmit()
    }

    Row {
        objectName: "stayConnectedRow"
        spacing: 4
        AppCheckBox {
            id: stay
            Accessible.name: "Rester connecté"
            anchors.verticalCenter: parent.verticalCenter
            borderColor: form.mutedColor
            objectName: "stayConnectedBox"
            checked: true
            Material.accent: AppColors.gold
        }
        Label {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "Rester connecté"
            color: form.textColor
            font: AppTheme.bodyLarge
            // The label widens the check box for a finger; a screen reader
            // presses the check box itself, named alike.
            MouseArea {
                Accessible.ignored: true
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: stay.checked = !stay.checked
            }
        }
    }

    ErrorBanner {
        objectName: "loginError"
        width: parent.width
        text: form.error
    }

    // A little more room above the main button than between the fields.
    Item {
        width: parent.width
        height: signIn.height + 4
        AppButton {
            id: signIn
            objectName: "signInButton"
            y: 4
            width: parent.width
            text: form.wide ? "Se connecter" : "Se connecter avec Zelka"
            iconName: ""
            busy: form.busy
            onClicked: form.trySubmit()
        }
    }

    // The narrow look's separator and outlined buttons; the wide look's text buttons.
    Item {
        visible: !form.wide
        width: parent.width
        height: orLabel.implicitHeight
        Rectangle {
            anchors.left: parent.left
            anchors.right: orLabel.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            height: 1
            color: AppColors.border
        }
        Label { textFormat: Text.PlainText; id: orLabel; anchors.centerIn: parent; text: "ou"; color: AppColors.textMuted }
        Rectangle {
            anchors.left: orLabel.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: 1
            color: AppColors.border
        }
    }

    AppButton {
        objectName: "registerButton"
        width: parent.width
        variant: form.wide ? "text" : "outlined"
        iconName: form.wide ? "" : "person_add"
        text: "Créer un compte"
        onClicked: form.register()
    }

    AppButton {
        objectName: "inviteButton"
        width: parent.width
        variant: form.wide ? "text" : "outlined"
        iconName: form.wide ? "" : "mail"
        text: "J'ai un code d'invitation"
        onClicked: form.invite()
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        Label {
            objectName: "privacyLink"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "Confidentialité"
            color: form.mutedColor
            font.pixelSize: 12
            font.underline: true
            MouseArea { Accessible.role: Accessible.Button; Accessible.name: "Confidentialité"; Accessible.onPressAction: clicked(null); anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: form.privacy() }
        }
        Label { textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter; text: "·"; color: form.mutedColor }
        Label {
            objectName: "termsLink"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "Conditions"
            color: form.mutedColor
            font.pixelSize: 12
            font.underline: true
            MouseArea { Accessible.role: Accessible.Button; Accessible.name: "Conditions"; Accessible.onPressAction: clicked(null); anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: form.terms() }
        }
    }
}
