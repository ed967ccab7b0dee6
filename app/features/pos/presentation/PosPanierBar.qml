import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The selected order at the foot of a narrow window: a summary row that
// opens its lines, then the clear button and "Encaisser <total>".
Rectangle {
    id: bar
    objectName: "posPanierBar"
    required property PosVenteModel vente
    property bool expanded: false
    signal remise()
    signal client()
    signal encaisser()
    readonly property bool avecRemise: vente.remise !== null
    // An order left without lines drops the bar: the next one starts closed.
    readonly property bool aDesLignes: vente.lignes.length > 0
    onADesLignesChanged: if (!aDesLignes) expanded = false

    implicitHeight: column.implicitHeight
    color: AppColors.surface

    Rectangle { width: parent.width; height: 1; color: AppColors.border }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        // The whole row opens and closes the list; the chips do their own.
        AbstractButton {
            objectName: "panierResume"
            Accessible.name: bar.vente.nbArticles + " article(s)"
            Layout.fillWidth: true
            implicitHeight: summary.implicitHeight + 16
            onClicked: bar.expanded = !bar.expanded
            contentItem: Item {}
            background: Item {}
            RowLayout {
                id: summary
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 6
                Rectangle {
                    implicitWidth: countLabel.implicitWidth + 16
                    implicitHeight: 24
                    radius: 12
                    color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.14)
                    Label { textFormat: Text.PlainText; id: countLabel; anchors.centerIn: parent; text: bar.vente.nbArticles + " article(s)"; color: AppColors.gold; font.pixelSize: 12; font.bold: true }
                }
                AbstractButton {
                    objectName: "chipRemise"
                    Accessible.name: bar.avecRemise ? bar.vente.remiseLabel : "Remise"
                    implicitHeight: 26
                    implicitWidth: remiseText.implicitWidth + 16
                    onClicked: bar.remise()
                    background: Rectangle {
                        radius: 13
                        color: "transparent"
                        border.color: bar.avecRemise ? AppColors.success : AppColors.border
                    }
                    contentItem: Label {
                        id: remiseText
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: bar.avecRemise ? bar.vente.remiseLabel : "% Remise"
                        color: bar.avecRemise ? AppColors.success : AppColors.textMuted
                        font.pixelSize: 12
                    }
                }
                AbstractButton {
                    id: clientChip
                    objectName: "chipClient"
                    readonly property bool avecClient: bar.vente.clientNom !== null
                    Accessible.name: clientChip.avecClient ? bar.vente.clientNom : "Client"
                    implicitHeight: 26
                    implicitWidth: clientRow.implicitWidth + 16
                    onClicked: bar.client()
                    background: Rectangle {
                        radius: 13
                        color: "transparent"
                        border.color: clientChip.avecClient ? AppColors.gold : AppColors.border
                    }
                    contentItem: Item {
                        RowLayout {
                            id: clientRow
                            anchors.centerIn: parent
                            spacing: 4
                            AppIcon { name: "person"; size: 14; color: clientChip.avecClient ? AppColors.gold : AppColors.textMuted }
                            Label {
                                textFormat: Text.PlainText
                                visible: bar.vente.clientNom !== null && bar.vente.clientNom !== ""
                                Layout.maximumWidth: 70
                                text: bar.vente.clientNom === null ? "" : bar.vente.clientNom
                                elide: Text.ElideRight
                                color: AppColors.gold
                                font.pixelSize: 12
                            }
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                ColumnLayout {
                    spacing: 0
                    Label {
                        textFormat: Text.PlainText
                        Layout.alignment: Qt.AlignRight
                        visible: bar.avecRemise
                        text: Formats.money(bar.vente.totalBrut)
                        font.strikeout: true
                        font.pixelSize: 11
                        color: AppColors.textMuted
                    }
                    Label {
                        objectName: "barNet"
                        textFormat: Text.PlainText
                        Layout.alignment: Qt.AlignRight
                        text: Formats.money(bar.vente.totalNet)
                        font.bold: true
                        font.pixelSize: 15
                        color: bar.avecRemise ? AppColors.success : AppColors.textPrimary
                    }
                    Label {
                        objectName: "barEconomie"
                        textFormat: Text.PlainText
                        Layout.alignment: Qt.AlignRight
                        visible: bar.avecRemise
                        text: "Économie : " + Formats.money(bar.vente.montantRemise)
                        font.pixelSize: 11
                        color: AppColors.success
                    }
                }
                AppIcon { objectName: "panierFleche"; name: "expand_more"; size: 20; color: AppColors.textMuted; rotation: bar.expanded ? 0 : 180 }
            }
        }

        ListView {
            objectName: "barLignes"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 200)
            visible: bar.expanded
            clip: true
            model: bar.vente.lignes
            delegate: RowLayout {
                id: row
                required property var modelData
                width: ListView.view.width
                height: 44
                spacing: 8
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; Layout.leftMargin: 12; text: row.modelData.nom; elide: Text.ElideRight; color: AppColors.textPrimary }
                PosQteButton { objectName: "barMoins_" + row.modelData.produitId; iconName: ""; onClicked: bar.vente.updateQte(row.modelData.produitId, -1) }
                Label { textFormat: Text.PlainText; Layout.preferredWidth: 24; horizontalAlignment: Text.AlignHCenter; text: row.modelData.quantite; font.bold: true; color: AppColors.textPrimary }
                PosQteButton { objectName: "barPlus_" + row.modelData.produitId; iconName: "add"; onClicked: bar.vente.updateQte(row.modelData.produitId, 1) }
                Label { textFormat: Text.PlainText; Layout.preferredWidth: 70; Layout.rightMargin: 12; horizontalAlignment: Text.AlignRight; text: row.modelData.montant; color: AppColors.gold; font.pixelSize: 12 }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 10
            spacing: 10
            AppIconButton {
                objectName: "barVider"
                iconName: "delete"
                iconColor: AppColors.error
                toolTip: "Vider la commande"
                onClicked: bar.vente.clearPanier()
            }
            AppButton {
                objectName: "barEncaisser"
                // Nothing is sold on a register that no longer exists.
                enabled: !bar.vente.caisseIntrouvable
                Layout.fillWidth: true
                text: "Encaisser " + Formats.money(bar.vente.totalNet)
                onClicked: bar.encaisser()
            }
        }
    }
}
