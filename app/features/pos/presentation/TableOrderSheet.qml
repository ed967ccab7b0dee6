pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The order sheet of one table: its state, what it ordered with each item's
// progress, the products to add, and its release. Every change is stored
// at once; the sheet shows its own copy meanwhile.
BottomSheet {
    id: sheet
    objectName: "tableSheet"

    property PosRestaurantModel plan

    resizable: true
    minHeightRatio: 0.75
    maxHeightRatio: 0.95

    function openFor(index) {
        order.ouvrir(plan, index)
        open()
    }

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }

    // The longest line state, in the chips' font.
    TextMetrics {
        id: widestState
        font.pixelSize: 11
        font.bold: true
        text: order.statutsLigne.reduce((longest, label) => label.length > longest.length ? label : longest, "")
    }

    PosTableSheetModel { id: order }

    readonly property color tone: order.couleursTable[order.statut]
    readonly property bool hasLines: order.lignes.length > 0

    RowLayout {
        width: parent.width
        spacing: 10
        Label {
            objectName: "sheetTableTitle"
            textFormat: Text.PlainText
            text: "Table " + order.numero
            font.pixelSize: 18
            font.bold: true
            color: AppColors.textPrimary
        }
        Rectangle {
            implicitWidth: stateLabel.implicitWidth + 16
            implicitHeight: stateLabel.implicitHeight + 6
            radius: height / 2
            color: sheet.tint(sheet.tone, 0.12)
            Label {
                id: stateLabel
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: order.statutsTable[order.statut]
                font.pixelSize: 11
                font.bold: true
                color: sheet.tone
            }
        }
        Item { Layout.fillWidth: true }
        Label {
            objectName: "sheetTotal"
            textFormat: Text.PlainText
            visible: sheet.hasLines
            text: order.total
            font.pixelSize: 16
            font.bold: true
            color: AppColors.gold
        }
    }

    Row {
        width: parent.width
        spacing: 8
        Repeater {
            model: order.statutsTable
            AbstractButton {
                id: stateButton
                required property string modelData
                required property int index
                readonly property bool current: order.statut === index
                readonly property color stateTone: order.couleursTable[index]
                objectName: "stateButton_" + index
                Accessible.name: modelData
                width: (parent.width - 16) / 3
                implicitHeight: 40
                onClicked: order.choisirStatut(index)
                background: Rectangle {
                    radius: 10
                    color: stateButton.current ? sheet.tint(stateButton.stateTone, 0.2) : AppColors.surface
                    border.color: stateButton.current ? stateButton.stateTone : AppColors.border
                }
                contentItem: Label {
                    textFormat: Text.PlainText
                    text: stateButton.modelData
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.bold: stateButton.current
                    color: stateButton.current ? stateButton.stateTone : AppColors.textMuted
                    elide: Text.ElideRight
                }
            }
        }
    }

    // The products come before the order: adding one lengthens the order
    // below them, never moves the chip just tapped.
    Label {
        textFormat: Text.PlainText
        text: "Ajouter à la commande"
        font.pixelSize: 13
        font.bold: true
        color: AppColors.textPrimary
    }

    Flow {
        id: produitsFlow
        objectName: "produitsOfferts"
        width: parent.width
        spacing: 8
        Repeater {
            model: order.produits
            AbstractButton {
                id: product
                required property var modelData
                required property int index
                objectName: "produit_" + index
                Accessible.name: modelData.texte
                implicitWidth: Math.min(productLabel.implicitWidth + 24, produitsFlow.width)
                implicitHeight: 34
                hoverEnabled: true
                onClicked: order.ajouterProduit(index)
                background: Rectangle {
                    radius: height / 2
                    color: product.down || product.hovered ? sheet.tint(AppColors.gold, 0.1) : AppColors.surface
                    border.color: AppColors.border
                }
                contentItem: Label {
                    id: productLabel
                    textFormat: Text.PlainText
                    text: product.modelData.texte
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 12
                    color: AppColors.textPrimary
                    elide: Text.ElideRight
                }
            }
        }
    }

    RowLayout {
        width: parent.width
        visible: sheet.hasLines
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Commande en cours"
            font.pixelSize: 13
            font.bold: true
            color: AppColors.gold
        }
        AppButton {
            objectName: "envoyerCuisine"
            implicitHeight: 40
            variant: "text"
            tone: AppColors.success
            iconName: "send"
            text: "Envoyer en cuisine"
            onClicked: Shell.showSnackTone(order.envoyerCuisine(), "success", 2000)
        }
    }

    Repeater {
        model: order.lignes
        RowLayout {
            id: line
            required property var modelData
            required property int index
            width: parent.width
            spacing: 10
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: line.modelData.texte
                    font.pixelSize: 13
                    color: AppColors.textPrimary
                    elide: Text.ElideRight
                }
                Label {
                    textFormat: Text.PlainText
                    text: line.modelData.montant
                    font.pixelSize: 11
                    color: AppColors.textMuted
                }
            }
            AbstractButton {
                id: chip
                objectName: "ligneStatut_" + line.index
                Accessible.name: line.modelData.label
                // As wide as the longest state: a chip keeps its size and
                // place when its state changes.
                implicitWidth: widestState.advanceWidth + 20
                implicitHeight: 28
                onClicked: lineMenu.openFor(line.index, chip)
                background: Rectangle {
                    radius: height / 2
                    color: sheet.tint(line.modelData.couleur, 0.15)
                    border.color: sheet.tint(line.modelData.couleur, 0.5)
                }
                contentItem: Label {
                    id: chipLabel
                    textFormat: Text.PlainText
                    text: line.modelData.label
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 11
                    font.bold: true
                    color: line.modelData.couleur
                }
            }
        }
    }

    AppButton {
        objectName: "libererTable"
        width: parent.width
        height: 46
        visible: sheet.hasLines
        tone: AppColors.success
        iconName: "check"
        text: "Libérer la table"
        onClicked: {
            order.liberer()
            sheet.close()
        }
    }

    AppMenu {
        id: lineMenu
        objectName: "ligneMenu"
        property int ligne: -1
        function openFor(index, anchor) {
            ligne = index
            popup(anchor, 0, anchor.height)
        }
        Repeater {
            model: order.statutsLigne
            AppMenuItem {
                required property string modelData
                required property int index
                objectName: "ligneMenu_" + index
                text: modelData
                onTriggered: order.choisirStatutLigne(lineMenu.ligne, index)
            }
        }
    }
}
