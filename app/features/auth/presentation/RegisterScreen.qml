pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// Creating an account, with the organisation's first trade.
PageScaffold {
    id: page
    objectName: "registerScreen"
    title: "Créer un compte"
    property string sector: ""

    RegisterController {
        id: controller
        onSucceeded: Navigator.replaceAll("MainScreen")
    }

    function trySubmit() {
        let ok = true
        for (const field of [firstName, email, password])
            ok = field.validate() && ok
        if (!ok)
            return
        controller.submit({ email: email.text, password: password.text, firstName: firstName.text,
                            lastName: lastName.text, phone: phone.text }, page.sector, terms.checked)
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            readonly property real margin: page.width > 720 ? (page.width - 440) / 2 : 24
            x: margin
            y: 24
            width: page.width - 2 * margin
            spacing: 14

            Label {
                textFormat: Text.PlainText
                text: "Bienvenue sur Zelka Ridad"
                font: AppTheme.titleLarge
                color: AppColors.textPrimary
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Créez votre compte pour gérer vos espaces, réservations et commandes. Il est automatiquement synchronisé avec Zelka."
                color: AppColors.textMuted
                font: AppTheme.bodyMedium
                wrapMode: Text.WordWrap
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                AppTextField {
                    id: firstName
                    objectName: "firstNameField"
                    Layout.fillWidth: true
                    limite: TextBounds.of("POST /auth/register", "firstName")
                    label: "Prénom *"
                    inputMethodHints: Qt.ImhNoPredictiveText
                    validator: text => Validators.required(text)
                }
                AppTextField {
                    id: lastName
                    objectName: "lastNameField"
                    Layout.fillWidth: true
                    limite: TextBounds.of("POST /auth/register", "lastName")
                    label: "Nom"
                }
            }
            AppTextField {
                id: email
                objectName: "emailField"
                Layout.fillWidth: true
                limite: TextBounds.of("POST /auth/register", "email")
                label: "Email *"
                inputMethodHints: Qt.ImhEmailCharactersOnly
                validator: text => Validators.required(text) || Validators.email(text)
            }
            AppTextField {
                id: phone
                objectName: "phoneField"
                Layout.fillWidth: true
                limite: TextBounds.of("POST /auth/register", "phone")
                label: "Téléphone (WhatsApp)"
                inputMethodHints: Qt.ImhDialableCharactersOnly
            }
            AppTextField {
                id: password
                objectName: "registerPasswordField"
                Layout.fillWidth: true
                label: "Mot de passe *"
                password: true
                validator: text => text.length < 6 ? "6 caractères minimum" : ""
            }

            Label {
                textFormat: Text.PlainText
                Layout.topMargin: 8
                text: "Votre métier *"
                font: AppTheme.titleMedium
                color: AppColors.textPrimary
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Les fonctions de l'application s'adaptent à votre activité (modifiable ensuite dans Profil)."
                color: AppColors.textMuted
                font: AppTheme.bodySmall
                wrapMode: Text.WordWrap
            }
            Repeater {
                model: Sectors.all
                delegate: SectorTile {
                    required property var modelData
                    Layout.fillWidth: true
                    objectName: "sector_" + modelData.key
                    sector: modelData
                    chosen: page.sector === modelData.key
                    onChoose: page.sector = modelData.key
                }
            }

            RowLayout {
                spacing: 2
                AppCheckBox {
                    id: terms
                    objectName: "termsBox"
                    Accessible.name: "J'accepte les conditions d'utilisation"
                    Material.accent: AppColors.gold
                }
                Label {
                    textFormat: Text.PlainText
                    text: "J'accepte les "
                    color: AppColors.textPrimary
                }
                Label {
                    objectName: "termsLink"
                    textFormat: Text.PlainText
                    text: "conditions d'utilisation"
                    color: AppColors.gold
                    font.underline: true
                    MouseArea {
                        Accessible.role: Accessible.Button
                        Accessible.name: "Conditions d'utilisation"
                        Accessible.onPressAction: clicked(null)
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: Navigator.push("TermsScreen")
                    }
                }
            }

            ErrorBanner {
                objectName: "registerError"
                Layout.fillWidth: true
                text: controller.error
            }

            AppButton {
                objectName: "createAccountButton"
                Layout.fillWidth: true
                text: "Créer mon compte"
                busy: controller.busy
                onClicked: page.trySubmit()
            }
            AppButton {
                objectName: "haveAccountButton"
                Layout.fillWidth: true
                variant: "text"
                text: "J'ai déjà un compte — Se connecter"
                onClicked: Navigator.pop()
            }
        }
    }
}
