import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Signing in with the back end's own accounts.
Item {
    id: screen
    objectName: "loginScreen"

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }

    LoginController {
        id: controller
        onSignedIn: Navigator.replace("MainScreen")
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        spacing: 14

        Label {
            text: "Connexion"
            color: AppColors.textPrimary
            font.pixelSize: 28
            font.weight: Font.ExtraBold
        }
        Label {
            text: "Accédez à votre espace Zelka Ridad"
            color: AppColors.textMuted
        }
        TextField {
            id: login
            objectName: "loginField"
            Layout.fillWidth: true
            placeholderText: "Email ou téléphone"
            inputMethodHints: Qt.ImhEmailCharactersOnly
            KeyNavigation.tab: password
            onAccepted: password.forceActiveFocus()
        }
        TextField {
            id: password
            objectName: "passwordField"
            Layout.fillWidth: true
            placeholderText: "Mot de passe"
            echoMode: TextInput.Password
            onAccepted: submit.clicked()
        }
        CheckBox {
            id: stay
            objectName: "stayConnectedBox"
            text: "Rester connecté"
            checked: true
        }
        Label {
            objectName: "loginError"
            Layout.fillWidth: true
            visible: controller.error !== ""
            text: controller.error
            color: AppColors.error
            wrapMode: Text.WordWrap
        }
        Button {
            id: submit
            objectName: "signInButton"
            Layout.fillWidth: true
            text: controller.busy ? "Connexion…" : "Se connecter"
            enabled: !controller.busy
            highlighted: true
            onClicked: controller.signIn(login.text, password.text, stay.checked)
        }
    }
}
