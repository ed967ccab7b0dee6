import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// One product of the catalogue: its photo (or its category's emoji), name,
// category and stock, price, and the ⋮ button that opens its actions.
Rectangle {
    id: tile

    required property string produitId
    required property string nom
    required property string categorie
    required property string emoji
    required property string prixTexte
    required property string stockEtat
    required property string stockTexte
    required property string imageUrl
    required property bool occupe

    signal actions(Item anchor)

    readonly property color etatCouleur: stockEtat === "rupture" ? AppColors.error
                                       : stockEtat === "bas" ? AppColors.warning : AppColors.success

    implicitHeight: 68
    radius: 12
    color: AppColors.card
    border.color: stockEtat === "rupture" || stockEtat === "bas"
                  ? Qt.rgba(etatCouleur.r, etatCouleur.g, etatCouleur.b, 0.4) : AppColors.border

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 12

        Rectangle {
            objectName: "vignette"
            implicitWidth: 42
            implicitHeight: 42
            radius: 10
            color: AppColors.surface
            Label {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: !photo.item || photo.item.status !== Image.Ready
                text: tile.emoji
                font.pixelSize: 20
            }
            // Only rows with a photo carry an image: a long list stays light.
            Loader {
                id: photo
                anchors.fill: parent
                active: tile.imageUrl !== ""
                sourceComponent: Image {
                    source: tile.imageUrl
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.width: 84
                    sourceSize.height: 84
                    RoundedCorners { cornerRadius: 10; backdrop: AppColors.card }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: tile.nom
                textFormat: Text.PlainText
                font.bold: true
                color: AppColors.textPrimary
                elide: Text.ElideRight
            }
            RowLayout {
                spacing: 6
                Label { textFormat: Text.PlainText; text: tile.categorie; color: AppColors.textMuted; font: AppTheme.bodySmall }
                Rectangle {
                    visible: tile.stockEtat !== ""
                    implicitWidth: 6
                    implicitHeight: 6
                    radius: 3
                    color: tile.etatCouleur
                }
                Label {
                    objectName: "stockTexte"
                    textFormat: Text.PlainText
                    visible: tile.stockEtat !== ""
                    text: tile.stockTexte
                    font: AppTheme.bodySmall
                    color: tile.stockEtat === "ok" ? AppColors.textMuted : tile.etatCouleur
                }
            }
        }

        Label {
            textFormat: Text.PlainText
            text: tile.prixTexte
            font.bold: true
            color: AppColors.gold
        }

        Item {
            implicitWidth: 40
            implicitHeight: 40
            BusyIndicator {
                anchors.centerIn: parent
                width: 24
                height: 24
                visible: tile.occupe
                running: visible
                Material.accent: AppColors.gold
            }
            AppIconButton {
                id: more
                objectName: "actions_" + tile.produitId
                anchors.fill: parent
                visible: !tile.occupe
                iconName: "more_vert"
                toolTip: "Actions"
                Accessible.name: "Actions, " + tile.nom
                onClicked: tile.actions(more)
            }
        }
    }
}
