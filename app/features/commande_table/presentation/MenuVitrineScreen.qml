import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Vidéo de présentation": the link of the video shown at the head of the
// space's ordering link, read when the screen opens and sent with
// "Enregistrer" (an empty field removes the video).
PageScaffold {
    id: page
    objectName: "menuVitrineScreen"
    saving: vitrine.enregistrement
    title: "Vidéo de présentation"

    property string espaceId: ""
    property string espaceNom: ""

    MenuVitrineModel {
        id: vitrine
        espaceId: page.espaceId
        onCharge: lienField.text = videoUrl
        onEnregistre: {
            Shell.showSnack("Vidéo enregistrée", 4000, false)
            Navigator.pop()
        }
        onEchec: (message) => Shell.showSnack(message, 4000, true)
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: vitrine.loading
        running: visible
        Material.accent: AppColors.gold
    }

    Label {
        objectName: "vitrineErreur"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        visible: !vitrine.loading && vitrine.erreur !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Erreur : " + vitrine.erreur
        color: AppColors.error
    }

    Flickable {
        anchors.fill: parent
        visible: !vitrine.loading && vitrine.erreur === ""
        contentHeight: colonne.implicitHeight + 40
        clip: true

        ColumnLayout {
            id: colonne
            x: Responsive.hPad(page.width)
            y: 20
            width: Math.min(parent.width - 2 * x, 760)
            spacing: 16

            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Ajoutez une vidéo en en-tête de votre lien de commande, pour donner envie."
                color: AppColors.textMuted
            }
            AppTextField {
                id: lienField
                objectName: "vitrineLien"
                limite: TextBounds.of("PUT /vovad/menu/vitrine-config", "videoUrl")
                Layout.fillWidth: true
                label: "Lien YouTube ou TikTok"
                iconName: "play"
                inputMethodHints: Qt.ImhUrlCharactersOnly
                placeholderText: "https://youtube.com/watch?v=… ou https://tiktok.com/@…/video/…"
                onAccepted: vitrine.enregistrer(text)
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: info.implicitHeight + 24
                radius: 12
                color: Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.08)
                border.color: Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.25)
                RowLayout {
                    id: info
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                    spacing: 10
                    AppIcon { name: "info"; size: 20; color: AppColors.info }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: "Collez le lien de la vidéo (page de la vidéo). Laissez vide pour retirer la vidéo."
                        font: AppTheme.bodySmall
                        color: AppColors.textPrimary
                    }
                }
            }
            AppButton {
                objectName: "vitrineEnregistrer"
                Layout.fillWidth: true
                text: "Enregistrer"
                busy: vitrine.enregistrement
                enabled: !vitrine.enregistrement
                onClicked: vitrine.enregistrer(lienField.text)
            }
        }
    }
}
