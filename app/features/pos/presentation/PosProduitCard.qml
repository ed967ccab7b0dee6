import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One product of the grid: picture or category emoji, name and price; in
// the cart it carries its quantity, out of stock it cannot be tapped.
// Plain texts with their font and colour given rather than the style's
// labels, and the emoji a cached image: the selling screen opens on a
// screenful of these cards, and a colour emoji laid out as text costs a
// fallback font's lookup in each.
AbstractButton {
    id: card
    required property string produitId
    required property string nom
    required property string prixTexte
    required property string emoji
    required property string imageUrl
    required property var stock
    required property bool rupture
    required property bool faible
    required property int qte
    readonly property bool dansPanier: qte > 0
    readonly property color tone: dansPanier ? AppColors.gold
                                  : rupture ? Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.5)
                                  : faible ? Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.5)
                                  : AppColors.border

    objectName: "produit_" + produitId
    // Its texts are drawn, not the button's own: a screen reader reads this.
    Accessible.name: nom + ", " + prixTexte
    enabled: !rupture
    hoverEnabled: true

    background: Rectangle {
        radius: 12
        color: card.dansPanier ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.1)
                               : card.hovered ? AppColors.surface : AppColors.card
        border.color: card.tone
        border.width: card.dansPanier ? 1.5 : 1
    }

    contentItem: ColumnLayout {
        spacing: 0
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                radius: 11
                color: AppColors.surface
                // The size a 34 px text gave the emoji.
                AppEmoji {
                    anchors.centerIn: parent
                    visible: photo.status !== Image.Ready
                    text: card.emoji
                    size: 41
                    color: card.rupture ? AppColors.textMuted : AppColors.textPrimary
                }
            }
            Image {
                id: photo
                anchors.fill: parent
                anchors.margins: 1
                visible: card.imageUrl !== "" && status === Image.Ready
                source: card.imageUrl
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
            Rectangle {
                objectName: "rupture"
                anchors.fill: parent
                visible: card.rupture
                color: Qt.rgba(0, 0, 0, 0.45)
                Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "Rupture"; color: "white"; font.pixelSize: 14; font.bold: true }
            }
            Rectangle {
                objectName: "qteBadge"
                visible: card.dansPanier
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 6
                width: 24
                height: 24
                radius: 12
                color: AppColors.gold
                Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: card.qte; color: "white"; font.bold: true; font.pixelSize: 12 }
            }
            Rectangle {
                objectName: "stockBadge"
                visible: card.faible && !card.rupture
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.margins: 6
                width: Math.max(20, stockText.implicitWidth + 10)
                height: 18
                radius: 6
                color: AppColors.warning
                Text { textFormat: Text.PlainText; id: stockText; anchors.centerIn: parent; text: card.stock === undefined || card.stock === null ? "" : card.stock; color: "white"; font.pixelSize: 11; font.bold: true }
            }
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 6
            text: card.nom
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: card.rupture ? AppColors.textMuted : AppColors.textPrimary
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.bottomMargin: 8
            text: card.prixTexte
            font.pixelSize: 12
            font.bold: true
            color: card.dansPanier ? AppColors.gold : AppColors.textMuted
        }
    }
}
