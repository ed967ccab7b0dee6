pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Devis & contrats": every quote kept on this device, newest first,
// narrowed by status; each opens its detail, "Nouveau devis" the form.
PageScaffold {
    id: page
    objectName: "devisListScreen"
    title: "Devis & contrats"

    DevisListModel { id: list }

    function openForm() { Navigator.push("DevisFormScreen", {}) }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        DevisChips {
            Layout.fillWidth: true
            prefix: "devisFilter_"
            model: list.chips
            selected: list.filtre
            onPicked: (key) => list.filtre = key
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: list.loading
                running: visible
                Material.accent: AppColors.gold
            }
            Label {
                objectName: "devisListError"
                anchors.centerIn: parent
                width: parent.width - 40
                visible: list.error !== ""
                textFormat: Text.PlainText
                text: list.error
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: AppColors.error
            }
            ColumnLayout {
                objectName: "devisEmpty"
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 360)
                visible: !list.loading && list.error === "" && list.cards.length === 0
                spacing: 10
                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "document"; size: 64; color: AppColors.textMuted }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    textFormat: Text.PlainText
                    text: "Aucun devis"
                    font.pixelSize: 18
                    font.bold: true
                    color: AppColors.textPrimary
                }
                Label {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: "Créez un devis, envoyez-le par WhatsApp\net faites-le signer."
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: AppColors.textMuted
                }
                AppButton {
                    objectName: "devisEmptyCreate"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 6
                    iconName: "add"
                    text: "Créer un devis"
                    onClicked: page.openForm()
                }
            }
            ListView {
                id: cards
                objectName: "devisList"
                anchors.fill: parent
                visible: list.cards.length > 0
                clip: true
                spacing: 12
                topMargin: 8
                bottomMargin: 100
                model: list.cards
                ScrollBar.vertical: ScrollBar {}
                delegate: DevisCard {
                    required property var modelData
                    required property int index
                    objectName: "devisCard_" + index
                    x: Responsive.hPad(cards.width)
                    width: cards.width - 2 * Responsive.hPad(cards.width)
                    entry: modelData
                    onClicked: Navigator.push("DevisDetailScreen", { devisId: modelData.id })
                }
            }
            AppButton {
                objectName: "devisNewButton"
                anchors { right: parent.right; bottom: parent.bottom; margins: 20 }
                iconName: "add"
                text: "Nouveau devis"
                onClicked: page.openForm()
            }
        }
    }
}
