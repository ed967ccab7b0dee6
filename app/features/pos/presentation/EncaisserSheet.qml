import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The checkout sheet of one order: its lines, its discount, one payment
// mode or a mixed payment, and "Confirmer l'encaissement". It stays open,
// and cannot be closed, while the sale is being stored; a failed store
// shows here and the order keeps its lines.
BottomSheet {
    id: sheet
    objectName: "encaisserSheet"

    required property PosCheckout checkout
    signal mixteDemande()

    maxHeightRatio: 1
    closePolicy: checkout.traitement ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    primaryText: checkout.traitement ? "Traitement..." : "Confirmer l'encaissement"
    primaryBusy: checkout.traitement
    primaryEnabled: checkout.pret && !checkout.traitement
    onPrimaryClicked: checkout.confirmer()

    RowLayout {
        width: parent.width
        spacing: 12
        Rectangle {
            width: 44; height: 44; radius: 12
            color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.14)
            AppIcon { anchors.centerIn: parent; name: "point_of_sale"; size: 24; color: AppColors.gold }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "encaisserBrut"
                textFormat: Text.PlainText
                visible: sheet.checkout.aRemise
                text: Formats.money(sheet.checkout.totalBrut)
                font.strikeout: true
                color: AppColors.error
            }
            Label {
                objectName: "encaisserTotal"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Encaisser " + Formats.money(sheet.checkout.total)
                font: AppTheme.titleLarge
                color: AppColors.textPrimary
                wrapMode: Text.WordWrap
            }
        }
    }

    Rectangle {
        objectName: "encaisserRemise"
        width: parent.width
        visible: sheet.checkout.aRemise
        height: visible ? remiseRow.implicitHeight + 20 : 0
        radius: 10
        color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.12)
        border.color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.4)
        RowLayout {
            id: remiseRow
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8
            AppIcon { name: "tag"; size: 18; color: AppColors.success }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: sheet.checkout.remiseTexte
                color: AppColors.success
                wrapMode: Text.WordWrap
            }
        }
    }

    Label {
        objectName: "encaisserServeur"
        textFormat: Text.PlainText
        visible: sheet.checkout.serveurNom !== ""
        text: "Serveur : " + sheet.checkout.serveurNom
        color: AppColors.textMuted
    }

    Rectangle {
        width: parent.width
        height: lignesColumn.implicitHeight + 20
        radius: 10
        color: AppColors.surface
        border.color: AppColors.border
        Column {
            id: lignesColumn
            x: 12; y: 10
            width: parent.width - 24
            spacing: 6
            Repeater {
                model: sheet.checkout.lignes
                RowLayout {
                    required property var modelData
                    required property int index
                    objectName: "encaisserLigne_" + index
                    width: lignesColumn.width
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: modelData.quantite + "× " + modelData.nom
                        color: AppColors.textPrimary
                        elide: Text.ElideRight
                    }
                    Label { textFormat: Text.PlainText; text: modelData.montant; font.bold: true; color: AppColors.textPrimary }
                }
            }
        }
    }

    RowLayout {
        width: parent.width
        visible: sheet.checkout.mixte.length === 0
        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Mode de paiement"; font: AppTheme.titleMedium; color: AppColors.textPrimary }
        AppButton {
            objectName: "paiementMixteButton"
            variant: "text"
            iconName: "wallet"
            text: "Paiement mixte"
            enabled: !sheet.checkout.traitement
            onClicked: sheet.mixteDemande()
        }
    }

    Column {
        width: parent.width
        spacing: 8
        visible: sheet.checkout.mixte.length === 0
        Repeater {
            model: sheet.checkout.modes
            ItemDelegate {
                id: tile
                required property string modelData
                required property int index
                readonly property bool selected: sheet.checkout.mode === index
                objectName: "mode_" + index
                Accessible.name: modelData
                width: parent.width
                height: 48
                enabled: !sheet.checkout.traitement
                onClicked: sheet.checkout.mode = index
                background: Rectangle {
                    radius: 10
                    color: tile.selected ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.12) : AppColors.surface
                    border.color: tile.selected ? AppColors.gold : AppColors.border
                }
                contentItem: RowLayout {
                    spacing: 10
                    RadioButton {
                        Accessible.name: tile.modelData
                        Material.accent: AppColors.gold
                        checked: tile.selected
                        enabled: !sheet.checkout.traitement
                        padding: 0
                        Layout.preferredWidth: 28
                        onClicked: sheet.checkout.mode = tile.index
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: tile.modelData
                        font.bold: tile.selected
                        color: tile.selected ? AppColors.gold : AppColors.textPrimary
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "encaisserMixte"
        width: parent.width
        visible: sheet.checkout.mixte.length > 0
        height: visible ? mixteColumn.implicitHeight + 20 : 0
        radius: 10
        color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.12)
        border.color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.4)
        Column {
            id: mixteColumn
            x: 12; y: 10
            width: parent.width - 24
            spacing: 6
            RowLayout {
                width: parent.width
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Paiement mixte"; font.bold: true; color: AppColors.success }
                AppButton {
                    objectName: "modifierMixte"
                    variant: "text"
                    text: "Modifier"
                    enabled: !sheet.checkout.traitement
                    onClicked: sheet.checkout.effacerMixte()
                }
            }
            Repeater {
                model: sheet.checkout.mixte
                RowLayout {
                    required property var modelData
                    width: mixteColumn.width
                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.mode; color: AppColors.textPrimary }
                    Label { textFormat: Text.PlainText; text: modelData.montant; font.bold: true; color: AppColors.textPrimary }
                }
            }
        }
    }

    Label {
        objectName: "encaisserErreur"
        textFormat: Text.PlainText
        width: parent.width
        visible: sheet.checkout.erreur !== ""
        text: sheet.checkout.erreur
        color: AppColors.error
        wrapMode: Text.WordWrap
    }
}
