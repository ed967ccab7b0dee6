pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Carte de fidélité": every Nth order rewarded, and a discount for a
// referred customer's first order; sent whole with "Enregistrer"
// (MenuFideliteModel).
PageScaffold {
    id: page
    objectName: "menuFideliteScreen"
    saving: fidelite.enregistrement
    title: "Carte de fidélité"

    property string espaceId: ""
    property string espaceNom: ""

    MenuFideliteModel {
        id: fidelite
        espaceId: page.espaceId
        onEnregistre: {
            Shell.showSnack("Fidélité enregistrée", 3000, false)
            Navigator.pop()
        }
        onEchec: (texte) => Shell.showSnack(texte, 4000, true)
    }

    component Legende: Label {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        Layout.topMargin: 8
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.letterSpacing: 0.6
        color: AppColors.textMuted
    }

    component Interrupteur: AppCard {
        id: carte
        property string iconName: ""
        property string titre: ""
        property string sousTitre: ""
        property color teinte: AppColors.gold
        property bool valeur: false
        property string cle: ""
        signal change(bool voulu)
        Layout.fillWidth: true
        padding: 12
        RowLayout {
            width: parent.width
            spacing: 12
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: 10
                color: Qt.rgba(carte.teinte.r, carte.teinte.g, carte.teinte.b, 0.14)
                AppIcon { anchors.centerIn: parent; name: carte.iconName; size: 20; color: carte.teinte }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: carte.titre; font: AppTheme.titleMedium; color: AppColors.textPrimary }
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: carte.sousTitre; wrapMode: Text.WordWrap; font: AppTheme.bodySmall; color: AppColors.textMuted }
            }
            MenuSwitch {
                objectName: "switch_" + carte.cle
                Accessible.name: carte.titre
                tone: carte.teinte
                on: carte.valeur
                onBasculer: (voulu) => carte.change(voulu)
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: fidelite.loading
        running: visible
        Material.accent: AppColors.gold
    }

    Label {
        objectName: "fideliteErreur"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        visible: !fidelite.loading && fidelite.erreur !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Erreur : " + fidelite.erreur
        color: AppColors.error
    }

    Flickable {
        anchors.fill: parent
        visible: !fidelite.loading && fidelite.erreur === ""
        contentHeight: colonne.implicitHeight + 40
        clip: true

        ColumnLayout {
            id: colonne
            x: Responsive.hPad(page.width)
            y: 20
            width: Math.min(parent.width - 2 * x, 760)
            spacing: 10

            Interrupteur {
                cle: "fidelite"
                iconName: "celebration"
                titre: "Activer la fidélité"
                sousTitre: "Le client cumule ses commandes via son numéro"
                valeur: fidelite.active
                onChange: (voulu) => fidelite.active = voulu
            }

            ColumnLayout {
                objectName: "blocFidelite"
                Layout.fillWidth: true
                visible: fidelite.active
                spacing: 10
                Legende { text: "DÉCLENCHEMENT" }
                RowLayout {
                    spacing: 8
                    Label { textFormat: Text.PlainText; text: "Toutes les "; color: AppColors.textPrimary }
                    AppTextField {
                        id: seuil
                        objectName: "seuil"
                        Layout.preferredWidth: 90
                        text: fidelite.seuil
                        input.horizontalAlignment: TextInput.AlignHCenter
                        inputMethodHints: Qt.ImhDigitsOnly
                        errorText: fidelite.seuilErreur
                        checkWhileTyping: false
                        onTextChanged: fidelite.seuil = text
                    }
                    Label { textFormat: Text.PlainText; text: " commandes"; color: AppColors.textPrimary }
                }
                Legende { text: "RÉCOMPENSE" }
                ChipGroup {
                    objectName: "recompense"
                    Layout.fillWidth: true
                    model: [{ key: "25", label: "\u221225%" }, { key: "50", label: "\u221250%" }, { key: "100", label: "Offerte" }]
                    // A reward the chips do not offer leaves them all unselected.
                    selectedKeys: [String(fidelite.recompensePct)]
                    onSelectionEdited: if (selectedKeys.length > 0) fidelite.recompensePct = Number(selectedKeys[0])
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: resume.implicitHeight + 24
                    radius: 12
                    color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.10)
                    border.color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.3)
                    RowLayout {
                        id: resume
                        anchors { fill: parent; margins: 12 }
                        spacing: 10
                        AppIcon { name: "celebration"; size: 20; color: AppColors.gold }
                        Label {
                            objectName: "fideliteResume"
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: fidelite.resume
                            color: AppColors.textPrimary
                        }
                    }
                }
            }

            Interrupteur {
                cle: "parrainage"
                iconName: "group"
                teinte: AppColors.info
                titre: "Parrainage"
                sousTitre: "Le filleul a une remise, le parrain gagne un tampon"
                valeur: fidelite.parrainageActive
                onChange: (voulu) => fidelite.parrainageActive = voulu
            }

            ColumnLayout {
                objectName: "blocParrainage"
                Layout.fillWidth: true
                visible: fidelite.parrainageActive
                spacing: 10
                Legende { text: "REMISE DU FILLEUL (1\u02B3\u1D49 COMMANDE)" }
                ChipGroup {
                    objectName: "bonus"
                    Layout.fillWidth: true
                    tone: AppColors.info
                    model: [{ key: "5", label: "\u22125%" }, { key: "10", label: "\u221210%" }, { key: "15", label: "\u221215%" }, { key: "20", label: "\u221220%" }]
                    selectedKeys: [String(fidelite.parrainageBonusPct)]
                    onSelectionEdited: if (selectedKeys.length > 0) fidelite.parrainageBonusPct = Number(selectedKeys[0])
                }
            }

            AppButton {
                objectName: "enregistrerFidelite"
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: "Enregistrer"
                busy: fidelite.enregistrement
                busyHidesText: true
                enabled: !fidelite.enregistrement
                onClicked: fidelite.enregistrer()
            }
        }
    }
}
