import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Appliquer une remise" on the selected order. The screen that opens it
// calls openFor(gross total, the register's waiter id or "", the order's
// discount in its stored form or {}) and hears `applied(remise)` with the
// new discount in its stored form, or `removed()`. Keep one sheet per
// screen: the slow-down after wrong PINs lives as long as the sheet does.
BottomSheet {
    id: sheet
    objectName: "remiseSheet"

    signal applied(var remise)
    signal removed()

    property alias model: remise

    // Opens once the waiters are read, so the PIN rule is known.
    function openFor(totalBrut, serveurId, remiseActuelle) {
        montant.text = ""
        remise.ouvrir(totalBrut, serveurId || "", remiseActuelle || {})
    }

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }

    RemiseModel {
        id: remise
        onPretAOuvrir: sheet.open()
        onApplique: (valeur) => { sheet.close(); sheet.applied(valeur) }
    }

    RowLayout {
        width: parent.width
        spacing: 10
        AppIcon { name: "tag"; size: 22; color: AppColors.gold }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Appliquer une remise"
            font: AppTheme.titleLarge
            color: AppColors.textPrimary
            wrapMode: Text.WordWrap
        }
        AppButton {
            objectName: "supprimerRemise"
            visible: remise.supprimable
            implicitHeight: 38
            variant: "danger"
            iconName: "delete"
            text: "Supprimer"
            onClicked: { sheet.close(); sheet.removed() }
        }
    }

    Label { textFormat: Text.PlainText; text: "Remise rapide"; font: AppTheme.titleMedium; color: AppColors.textPrimary }

    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: remise.pourcentages
            AppChip {
                required property var modelData
                objectName: "remisePct_" + modelData
                checkable: false
                checked: remise.estPourcentage && remise.valeur === modelData
                text: modelData + "%"
                onClicked: remise.choisirPourcentage(modelData)
            }
        }
    }

    Rectangle {
        objectName: "remiseMontantBox"
        Accessible.role: Accessible.Button
        Accessible.name: "Montant fixe"
        Accessible.onPressAction: { remise.choisirMontantFixe(); montant.forceActiveFocus() }
        width: parent.width
        // Grows when the field shows why its amount does not read.
        height: Math.max(64, montant.implicitHeight + 20)
        radius: 12
        color: !remise.estPourcentage ? sheet.tint(AppColors.gold, 0.1) : AppColors.surface
        border.width: !remise.estPourcentage ? 2 : 1
        border.color: !remise.estPourcentage ? AppColors.gold : AppColors.border
        TapHandler {
            onTapped: { remise.choisirMontantFixe(); montant.forceActiveFocus() }
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 10
            AppIcon { name: "wallet"; size: 22; color: !remise.estPourcentage ? AppColors.gold : AppColors.textMuted }
            AppTextField {
                id: montant
                objectName: "remiseMontant"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                placeholderText: "Montant fixe FCFA"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                errorText: remise.montantErreur
                checkWhileTyping: false
                onActiveFocusChanged: if (activeFocus) remise.choisirMontantFixe()
                onTextChanged: remise.montantTexte = text
            }
        }
    }

    Label { textFormat: Text.PlainText; text: "Motif"; font: AppTheme.titleMedium; color: AppColors.textPrimary }

    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: remise.motifs
            AppChip {
                required property string modelData
                required property int index
                objectName: "remiseMotif_" + index
                checkable: false
                checked: remise.motif === index
                text: modelData
                onClicked: remise.motif = index
            }
        }
    }

    Rectangle {
        objectName: "remiseApercu"
        width: parent.width
        height: 48
        radius: 10
        visible: remise.apercuVisible
        color: sheet.tint(AppColors.success, 0.12)
        border.color: sheet.tint(AppColors.success, 0.4)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: remise.apercuEconomie
                color: AppColors.success
                font.bold: true
                elide: Text.ElideRight
            }
            Label { textFormat: Text.PlainText; text: remise.apercuResultat; color: AppColors.textPrimary; font.bold: true }
        }
    }

    Label {
        objectName: "remiseMessage"
        textFormat: Text.PlainText
        width: parent.width
        visible: remise.message !== ""
        text: remise.message
        wrapMode: Text.WordWrap
        color: AppColors.error
    }

    ColumnLayout {
        width: parent.width
        visible: remise.pinRequis
        spacing: 10
        Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 6
            AppIcon { name: "lock"; size: 18; color: AppColors.textMuted }
            Label { textFormat: Text.PlainText; text: "Code PIN Manager requis"; color: AppColors.textMuted }
        }
        PinKeypad {
            objectName: "remiseKeypad"
            // Without a message showing the keypad keeps its own width: centred.
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignHCenter
            pad: remise.pad
            errorText: "PIN incorrect"
            keyPrefix: "remiseKey_"
            onDigit: (value) => remise.chiffre(value)
            onErase: remise.effacer()
        }
    }

    // Never shown disabled: without a value above 0 a press does nothing.
    AppButton {
        objectName: "appliquerRemise"
        width: parent.width
        visible: remise.deverrouille
        iconName: "check"
        text: "Appliquer la remise"
        onClicked: remise.appliquer()
    }

    Item { width: 1; height: 4 }
}
