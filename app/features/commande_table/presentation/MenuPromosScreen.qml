pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Codes promo": the organisation's codes for every space's ordering link,
// switched on or off, deleted (at once) and created in a sheet.
PageScaffold {
    id: page
    objectName: "menuPromosScreen"
    title: "Codes promo"

    MenuPromosModel {
        id: promos
        onEchec: (texte) => Shell.showSnack(texte, 5000, true)
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: promos.loading
        running: visible
        Material.accent: AppColors.gold
    }

    Label {
        objectName: "promosErreur"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        visible: promos.erreur !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Erreur : " + promos.erreur
        color: AppColors.error
    }

    ColumnLayout {
        objectName: "promosVide"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: !promos.loading && promos.erreur === "" && promos.promos.length === 0
        spacing: 10
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "tag"; size: 56; color: AppColors.textMuted }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Aucun code promo"
            font: AppTheme.titleMedium
            color: AppColors.textPrimary
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Créez un code (ex : BIENVENUE \u221210%) que vos clients saisissent sur le lien de commande."
            color: AppColors.textMuted
        }
    }

    ListView {
        id: list
        objectName: "promosListe"
        anchors.fill: parent
        visible: !promos.loading && promos.erreur === "" && count > 0
        model: promos.promos
        spacing: 10
        topMargin: 16
        bottomMargin: 96
        clip: true
        onDragEnded: if (atYBeginning && verticalOvershoot < -60) promos.actualiser()
        delegate: Item {
            id: ligne
            required property var modelData
            required property int index
            width: list.width
            implicitHeight: carte.implicitHeight
            AppCard {
                id: carte
                objectName: "promo_" + ligne.index
                width: Math.min(parent.width - 2 * Responsive.hPad(list.width), 760)
                anchors.horizontalCenter: parent.horizontalCenter
                padding: 12
                borderColor: ligne.modelData.actif ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.4) : AppColors.border
                RowLayout {
                    width: parent.width
                    spacing: 10
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            Label {
                                textFormat: Text.PlainText
                                text: ligne.modelData.code
                                font.pixelSize: 17
                                font.weight: Font.Black
                                font.letterSpacing: 0.5
                                color: AppColors.textPrimary
                            }
                            Rectangle {
                                implicitWidth: badge.implicitWidth + 14
                                implicitHeight: badge.implicitHeight + 6
                                radius: 8
                                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.16)
                                Label {
                                    id: badge
                                    objectName: "promo_" + ligne.index + "_badge"
                                    anchors.centerIn: parent
                                    textFormat: Text.PlainText
                                    text: ligne.modelData.badge
                                    font: AppTheme.bodySmall
                                    color: AppColors.gold
                                }
                            }
                        }
                        Label {
                            objectName: "promo_" + ligne.index + "_detail"
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: ligne.modelData.detail
                            font: AppTheme.bodySmall
                            color: AppColors.textMuted
                        }
                    }
                    MenuSwitch {
                        objectName: "promo_" + ligne.index + "_actif"
                        Accessible.name: "Activer " + ligne.modelData.code
                        on: ligne.modelData.actif
                        enabled: !ligne.modelData.occupe
                        onBasculer: (voulu) => promos.basculer(ligne.modelData.id, voulu)
                    }
                    AppIconButton {
                        objectName: "promo_" + ligne.index + "_supprimer"
                        iconName: "delete"
                        toolTip: "Supprimer"
                        Accessible.name: "Supprimer " + ligne.modelData.code
                        iconColor: AppColors.error
                        enabled: !ligne.modelData.occupe
                        onClicked: promos.supprimer(ligne.modelData.id)
                    }
                }
            }
        }
    }

    AppButton {
        objectName: "nouveauCode"
        anchors { right: parent.right; bottom: parent.bottom; margins: 20 }
        iconName: "add"
        text: "Nouveau code"
        onClicked: formulaire.ouvrir()
    }

    BottomSheet {
        id: formulaire
        objectName: "promoSheet"
        title: "Nouveau code promo"
        titleIcon: "tag"
        property string type: "POURCENT"
        primaryText: "Créer le code"
        primaryBusy: creation.running
        primaryEnabled: !creation.running
        onPrimaryClicked: creation.creer(code.text, type, valeur.text, minimum.text, usages.text)

        function ouvrir() {
            code.text = ""
            valeur.text = ""
            minimum.text = ""
            usages.text = ""
            type = "POURCENT"
            creation.effacer()
            open()
        }

        MenuPromoForm {
            id: creation
            onCree: formulaire.close()
            onEchec: (texte) => Shell.showSnack(texte, 5000, true)
        }

        AppTextField {
            id: code
            objectName: "promoCode"
            limite: TextBounds.of("POST /vovad/menu/promos", "code")
            width: parent.width
            label: "Code (ex : BIENVENUE)"
            iconName: "ticket"
            inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText
            // A code never holds a blank: a typed one is refused.
            input.validator: RegularExpressionValidator { regularExpression: /\S*/ }
        }
        ChipGroup {
            objectName: "promoType"
            width: parent.width
            model: [{ key: "POURCENT", label: "Pourcentage", icon: "hash" }, { key: "MONTANT", label: "Montant", icon: "wallet" }]
            selectedKeys: [formulaire.type]
            onSelectionEdited: formulaire.type = selectedKeys[0]
        }
        AppTextField {
            id: valeur
            objectName: "promoValeur"
            width: parent.width
            label: formulaire.type === "POURCENT" ? "Réduction (%)" : "Réduction (FCFA)"
            iconName: "tag"
            inputMethodHints: Qt.ImhDigitsOnly
            errorText: creation.valeurErreur
            checkWhileTyping: false
        }
        Row {
            width: parent.width
            spacing: 12
            AppTextField {
                id: minimum
                objectName: "promoMin"
                width: (parent.width - 12) / 2
                label: "Min. commande"
                iconName: "cart"
                inputMethodHints: Qt.ImhDigitsOnly
                errorText: creation.minErreur
                checkWhileTyping: false
            }
            AppTextField {
                id: usages
                objectName: "promoMax"
                width: (parent.width - 12) / 2
                label: "Usages max"
                iconName: "refresh"
                inputMethodHints: Qt.ImhDigitsOnly
                errorText: creation.maxErreur
                checkWhileTyping: false
            }
        }
    }
}
