import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The sign-in form, in its narrow look (theme colours) or its wide one (a
// light panel whatever the theme). The state stays when the look changes.
ColumnLayout {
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
        Layout.fillWidth: true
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
        Layout.fillWidth: true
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

    RowLayout {
        objectName: "stayConnectedRow"
        spacing: 4
        AppCheckBox {
            id: stay
            borderColor: form.mutedColor
            objectName: "stayConnectedBox"
            checked: true
            Material.accent: AppColors.gold
        }
        Label {
            text: "Rester connecté"
            color: form.textColor
            font: AppTheme.bodyLarge
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: stay.checked = !stay.checked
            }
        }
    }

    ErrorBanner {
        objectName: "loginError"
        Layout.fillWidth: true
        text: form.error
    }

    AppButton {
        objectName: "signInButton"
        Layout.fillWidth: true
        Layout.topMargin: 4
        text: form.wide ? "Se connecter" : "Se connecter avec Zelka"
        iconName: ""
        busy: form.busy
        onClicked: form.trySubmit()
    }

    // The narrow look's separator and outlined buttons; the wide look's text buttons.
    RowLayout {
        visible: !form.wide
        Layout.fillWidth: true
        spacing: 12
        Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
        Label { text: "ou"; color: AppColors.textMuted }
        Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
    }

    AppButton {
        objectName: "registerButton"
        Layout.fillWidth: true
        variant: form.wide ? "text" : "outlined"
        iconName: form.wide ? "" : "person_add"
        text: "Créer un compte"
        onClicked: form.register()
    }

    AppButton {
        objectName: "inviteButton"
        Layout.fillWidth: true
        variant: form.wide ? "text" : "outlined"
        iconName: form.wide ? "" : "mail"
        text: "J'ai un code d'invitation"
        onClicked: form.invite()
    }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 6
        Label {
            objectName: "privacyLink"
            text: "Confidentialité"
            color: form.mutedColor
            font.pixelSize: 12
            font.underline: true
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: form.privacy() }
        }
        Label { text: "·"; color: form.mutedColor }
        Label {
            objectName: "termsLink"
            text: "Conditions"
            color: form.mutedColor
            font.pixelSize: 12
            font.underline: true
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: form.terms() }
        }
    }
}
