import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Joining a team with the code a manager sent.
PageScaffold {
    id: page
    objectName: "invitationScreen"
    title: "Rejoindre une équipe"

    JoinController {
        id: controller
        onSucceeded: Navigator.replaceAll("MainScreen")
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true

        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: Math.min(page.width - 48, 520)
            spacing: 14

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: info.implicitHeight + 28
                radius: 14
                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.1)
                border.color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.35)
                RowLayout {
                    id: info
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 12
                    AppIcon { name: "group"; color: AppColors.gold; size: 28 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { textFormat: Text.PlainText; text: "Rejoindre l'équipe"; font: AppTheme.titleMedium; color: AppColors.textPrimary }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: "Saisissez le code que votre gérant vous a envoyé."
                            color: AppColors.textMuted
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }

            Label { textFormat: Text.PlainText; text: "Code d'invitation"; font: AppTheme.titleMedium; color: AppColors.textPrimary }
            AppTextField {
                id: code
                objectName: "codeField"
                Layout.fillWidth: true
                placeholderText: "ZEL-XXXX"
                iconName: "qr_code"
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                input.horizontalAlignment: TextInput.AlignHCenter
                input.font.pixelSize: 22
                input.font.letterSpacing: 4
                onTextEdited: {
                    // Capitals, at most 8 characters, pasted text included.
                    const formatted = controller.formatCode(text)
                    if (formatted !== text) {
                        const at = input.cursorPosition
                        text = formatted
                        input.cursorPosition = Math.min(at, formatted.length)
                    }
                    controller.error = ""
                }
            }

            Label { textFormat: Text.PlainText; text: "Téléphone (facultatif)"; font: AppTheme.titleMedium; color: AppColors.textPrimary }
            AppTextField {
                id: phone
                objectName: "joinPhoneField"
                limite: TextBounds.of("POST /vovad/equipe/rejoindre", "telephone")
                Layout.fillWidth: true
                placeholderText: "07 00 00 00 00"
                iconName: "phone"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                onAccepted: controller.submit(code.text, phone.text)
            }

            ErrorBanner {
                objectName: "joinError"
                Layout.fillWidth: true
                text: controller.error
            }

            AppButton {
                objectName: "joinButton"
                Layout.fillWidth: true
                text: "Rejoindre l'équipe"
                busy: controller.busy
                onClicked: controller.submit(code.text, phone.text)
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Pas de code ? Demandez à votre gérant de vous inviter."
                color: AppColors.textMuted
                font: AppTheme.bodySmall
                wrapMode: Text.WordWrap
            }
        }
    }
}
