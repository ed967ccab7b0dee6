pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Modes & livraison": how the customers of the space's menu receive an
// order, the delivery fees and zones, and who may receive an order over
// WhatsApp. Every edit stays on the screen until "Enregistrer" sends the
// whole record (MenuRetraitModel).
PageScaffold {
    id: page
    objectName: "menuRetraitScreen"
    saving: retrait.enregistrement
    title: "Modes & livraison"

    property string espaceId: ""
    property string espaceNom: ""

    MenuRetraitModel {
        id: retrait
        espaceId: page.espaceId
        onEnregistre: {
            Shell.showSnack("Modes de retrait enregistrés", 3000, false)
            Navigator.pop()
        }
        onEchec: (texte) => Shell.showSnack(texte, 4000, true)
    }

    component ModeSwitch: AppCard {
        id: mode
        property string iconName: ""
        property string titre: ""
        property string sousTitre: ""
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
                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.14)
                AppIcon { anchors.centerIn: parent; name: mode.iconName; size: 20; color: AppColors.gold }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: mode.titre; font: AppTheme.titleMedium; color: AppColors.textPrimary }
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: mode.sousTitre; font: AppTheme.bodySmall; color: AppColors.textMuted; elide: Text.ElideRight }
            }
            MenuSwitch {
                objectName: "modeSwitch_" + mode.cle
                Accessible.name: mode.titre
                on: mode.valeur
                onBasculer: (voulu) => mode.change(voulu)
            }
        }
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

    BusyIndicator {
        anchors.centerIn: parent
        visible: retrait.loading
        running: visible
        Material.accent: AppColors.gold
    }

    Label {
        objectName: "retraitErreur"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        visible: !retrait.loading && retrait.erreur !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Erreur : " + retrait.erreur
        color: AppColors.error
    }

    Flickable {
        anchors.fill: parent
        visible: !retrait.loading && retrait.erreur === ""
        contentHeight: colonne.implicitHeight + 40
        clip: true

        ColumnLayout {
            id: colonne
            x: Responsive.hPad(page.width)
            y: 20
            width: Math.min(parent.width - 2 * x, 760)
            spacing: 10

            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Comment vos clients récupèrent leur commande"
                font: AppTheme.titleMedium
                color: AppColors.textPrimary
            }
            ModeSwitch {
                cle: "surPlace"; iconName: "restaurant"; titre: "Sur place"; sousTitre: "Le client choisit sa table"
                valeur: retrait.surPlace
                onChange: (voulu) => retrait.surPlace = voulu
            }
            ModeSwitch {
                cle: "emporter"; iconName: "package"; titre: "À emporter"; sousTitre: "Retrait au comptoir"
                valeur: retrait.emporter
                onChange: (voulu) => retrait.emporter = voulu
            }
            ModeSwitch {
                cle: "livraison"; iconName: "send"; titre: "Livraison"; sousTitre: "Adresse + paiement à la livraison"
                valeur: retrait.livraison
                onChange: (voulu) => retrait.livraison = voulu
            }

            ColumnLayout {
                objectName: "blocLivraison"
                Layout.fillWidth: true
                visible: retrait.livraison
                spacing: 10
                Legende { objectName: "legendeFrais"; text: retrait.legendeFrais }
                AppTextField {
                    id: frais
                    objectName: "fraisLivraison"
                    Layout.fillWidth: true
                    placeholderText: "Ex : 1000"
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: retrait.frais
                    errorText: retrait.fraisErreur
                    checkWhileTyping: false
                    onTextChanged: retrait.frais = text
                    Label {
                        textFormat: Text.PlainText
                        anchors { right: parent.right; rightMargin: 12; top: parent.top; topMargin: 14 }
                        text: "FCFA"
                        color: AppColors.textMuted
                    }
                }
                Legende { text: "ZONES DE LIVRAISON" }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: "Définissez un tarif par commune/quartier. Le client choisit sa zone et le frais en découle. Sans zone, le coût par défaut ci-dessus s'applique."
                    font: AppTheme.bodySmall
                    color: AppColors.textMuted
                }
                Repeater {
                    model: retrait.zones
                    delegate: AppCard {
                        id: zone
                        required property var modelData
                        required property int index
                        objectName: "zone_" + index
                        Layout.fillWidth: true
                        padding: 8
                        RowLayout {
                            width: parent.width
                            spacing: 10
                            AppIcon { name: "home"; size: 18; color: AppColors.gold }
                            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: zone.modelData.nom; elide: Text.ElideRight; color: AppColors.textPrimary }
                            Label { textFormat: Text.PlainText; text: zone.modelData.frais; font.weight: Font.DemiBold; color: AppColors.textPrimary }
                            AppIconButton {
                                objectName: "retirerZone_" + zone.index
                                iconName: "close"
                                toolTip: "Retirer"
                                Accessible.name: "Retirer la zone " + zone.modelData.nom
                                onClicked: retrait.retirerZone(zone.index)
                            }
                        }
                    }
                }
                AppButton {
                    objectName: "ajouterZone"
                    Layout.fillWidth: true
                    variant: "outlined"
                    iconName: "add"
                    text: "Ajouter une zone"
                    onClicked: zoneDialog.ouvrir()
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: note.implicitHeight + 20
                    radius: 10
                    color: Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.10)
                    RowLayout {
                        id: note
                        anchors { fill: parent; margins: 10 }
                        spacing: 8
                        AppIcon { name: "wallet"; size: 18; color: AppColors.info }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: "Le client paie à la livraison (espèces). Les frais s'ajoutent au total de la commande."
                            font: AppTheme.bodySmall
                            color: AppColors.textPrimary
                        }
                    }
                }
            }

            Legende { text: "TRANSMISSION WHATSAPP" }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Le client peut envoyer sa commande par WhatsApp à un restaurant, un vendeur ou un prestataire. Ajoutez les destinataires."
                font: AppTheme.bodySmall
                color: AppColors.textMuted
            }
            Repeater {
                model: retrait.whatsapps
                delegate: AppCard {
                    id: destinataire
                    required property var modelData
                    required property int index
                    objectName: "destinataire_" + index
                    Layout.fillWidth: true
                    padding: 8
                    RowLayout {
                        width: parent.width
                        spacing: 10
                        Rectangle {
                            implicitWidth: 36
                            implicitHeight: 36
                            radius: 10
                            color: Qt.rgba(0x25 / 255, 0xD3 / 255, 0x66 / 255, 0.16)
                            AppIcon { anchors.centerIn: parent; name: "chat"; size: 18; color: "#25D366" }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: destinataire.modelData.nom; font.weight: Font.Bold; elide: Text.ElideRight; color: AppColors.textPrimary }
                            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: destinataire.modelData.tel; font: AppTheme.bodySmall; color: AppColors.textMuted }
                        }
                        AppIconButton {
                            objectName: "retirerDestinataire_" + destinataire.index
                            iconName: "close"
                            toolTip: "Retirer"
                            Accessible.name: "Retirer " + destinataire.modelData.nom + ", " + destinataire.modelData.tel
                            onClicked: retrait.retirerDestinataire(destinataire.index)
                        }
                    }
                }
            }
            AppButton {
                objectName: "ajouterDestinataire"
                Layout.fillWidth: true
                variant: "outlined"
                iconName: "person_add"
                text: "Ajouter un destinataire"
                onClicked: destinataireDialog.ouvrir()
            }
            AppButton {
                objectName: "enregistrerRetrait"
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: "Enregistrer"
                busy: retrait.enregistrement
                busyHidesText: true
                enabled: !retrait.enregistrement
                onClicked: retrait.enregistrer()
            }
        }
    }

    // The two small forms: a zone with its fee, a WhatsApp recipient.
    component Saisie: Popup {
        id: saisie
        property string titre: ""
        property alias premier: premierChamp
        property alias second: secondChamp
        signal ajouter()
        function ouvrir() {
            premierChamp.text = ""
            secondChamp.text = ""
            secondChamp.errorText = ""
            open()
            premierChamp.input.forceActiveFocus()
        }
        parent: Overlay.overlay
        modal: true
        Overlay.modal: ModalScrim {}
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: parent ? Math.min(parent.width - 48, 400) : 400
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        padding: 24
        Material.theme: AppColors.isDark ? Material.Dark : Material.Light
        Material.accent: AppColors.gold
        background: Rectangle { color: AppColors.card; radius: 20; border.color: AppColors.border }
        contentItem: ColumnLayout {
            spacing: 12
            Label { textFormat: Text.PlainText; text: saisie.titre; font: AppTheme.titleLarge; color: AppColors.textPrimary }
            AppTextField { id: premierChamp; objectName: saisie.objectName + "_premier"; Layout.fillWidth: true }
            AppTextField { id: secondChamp; objectName: saisie.objectName + "_second"; Layout.fillWidth: true; checkWhileTyping: false }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                AppButton { objectName: saisie.objectName + "_annuler"; variant: "text"; text: "Annuler"; onClicked: saisie.close() }
                AppButton { objectName: saisie.objectName + "_ajouter"; text: "Ajouter"; onClicked: saisie.ajouter() }
            }
        }
    }

    Saisie {
        id: zoneDialog
        objectName: "zoneDialog"
        titre: "Zone de livraison"
        premier.label: "Zone (ex : Cocody, Yopougon)"
        premier.limite: TextBounds.of("PUT /vovad/menu/retrait-config", "zones[].nom")
        second.label: "Frais (FCFA)"
        second.placeholderText: "Ex : 1500"
        second.inputMethodHints: Qt.ImhDigitsOnly
        onAjouter: {
            const probleme = retrait.ajouterZone(premier.text, second.text)
            if (probleme === "")
                close()
            else
                second.errorText = probleme
        }
    }

    Saisie {
        id: destinataireDialog
        objectName: "destinataireDialog"
        titre: "Destinataire WhatsApp"
        premier.label: "Nom (ex : Cuisine, Prestataire déco)"
        premier.limite: TextBounds.of("PUT /vovad/menu/retrait-config", "whatsapps[].nom")
        second.label: "Numéro WhatsApp"
        second.limite: TextBounds.of("PUT /vovad/menu/retrait-config", "whatsapps[].tel")
        second.placeholderText: "Ex : 07 07 07 07 07"
        second.inputMethodHints: Qt.ImhDialableCharactersOnly
        onAjouter: {
            retrait.ajouterDestinataire(premier.text, second.text)
            close()
        }
    }
}
