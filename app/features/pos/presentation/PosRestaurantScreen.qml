import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Restaurant — Tables": the dining tables of this device, counted by
// state, each opening its order sheet.
PageScaffold {
    id: page
    objectName: "posRestaurantScreen"
    title: "Restaurant \u2014 Tables"

    PosRestaurantModel { id: planModel }
    Component.onCompleted: {
        // The screen's own title, whatever a caller passed for the
        // placeholder shown when this screen is missing.
        title = "Restaurant \u2014 Tables"
        planModel.charger()
    }

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }

    Row {
        parent: page
        x: page.width - width - 12
        y: 8
        z: 2
        spacing: 4
        AppIconButton {
            objectName: "qrTablesButton"
            iconName: "qr_code"
            iconColor: AppColors.gold
            toolTip: "QR codes tables"
            onClicked: Navigator.push("PosQrTablesScreen", { tables: planModel.loaded ? planModel.pourQr() : [] })
        }
        AppIconButton {
            objectName: "addTableButton"
            iconName: "add"
            iconColor: AppColors.gold
            toolTip: "Ajouter une table"
            enabled: planModel.loaded
            onClicked: planModel.ajouterTable()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: planModel.loading
        running: visible
        Material.accent: AppColors.gold
    }

    Label {
        objectName: "tablesErreur"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        visible: !planModel.loading && planModel.erreur !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: planModel.erreur
        color: AppColors.error
    }

    GridView {
        id: grid
        objectName: "tablesGrid"
        readonly property real contentW: Math.min(page.width - 2 * Responsive.hPad(page.width), 760)
        readonly property real gap: 12
        x: (parent.width - contentW) / 2
        width: contentW + gap
        height: parent.height
        visible: planModel.loaded
        clip: true
        model: planModel.cartes
        cellWidth: (contentW + gap) / 3
        cellHeight: (cellWidth - gap) / 0.95 + gap
        bottomMargin: 24
        // Cards just below the view are made ahead, so a fast scroll shows
        // no empty cells.
        cacheBuffer: 600

        HeldAtStart { flickable: grid }
        header: Item {
            width: grid.contentW
            height: pills.implicitHeight + 32
            Row {
                id: pills
                y: 16
                spacing: 8
                StatPill { objectName: "statLibres"; text: planModel.libres + " Libres"; tone: planModel.couleurs[0] }
                StatPill { objectName: "statOccupees"; text: planModel.occupees + " Occupées"; tone: planModel.couleurs[1] }
                StatPill { objectName: "statAdditions"; text: planModel.additions + " Additions"; tone: planModel.couleurs[2] }
            }
        }

        delegate: Item {
            id: cell
            required property var model
            required property int index
            width: grid.cellWidth
            height: grid.cellHeight
            TableCard {
                objectName: "tableCard_" + cell.index
                width: cell.width - grid.gap
                height: cell.height - grid.gap
                table: cell.model
                onClicked: sheet.openFor(cell.index)
            }
        }
    }

    TableOrderSheet {
        id: sheet
        plan: planModel
    }

    component StatPill: Rectangle {
        property string text
        property color tone
        implicitWidth: pillLabel.implicitWidth + 20
        implicitHeight: pillLabel.implicitHeight + 10
        radius: height / 2
        color: page.tint(tone, 0.12)
        border.color: page.tint(tone, 0.4)
        Label {
            id: pillLabel
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: parent.text
            font.pixelSize: 11
            font.bold: true
            color: parent.tone
        }
    }

    component TableCard: AbstractButton {
        id: card
        property var table: ({})
        readonly property color tone: table.couleur
        // "Table 4, libre": the number tells the tables apart, as on the card.
        Accessible.name: "Table " + table.numero + ", " + String(table.label || "").toLowerCase()
                         + (table.total ? ", " + table.total + ", " + table.articles : "")
        hoverEnabled: true
        background: Rectangle {
            radius: 14
            color: page.tint(card.tone, card.hovered ? 0.14 : 0.08)
            border.width: 1.5
            border.color: page.tint(card.tone, 0.5)
        }
        contentItem: Item {
            ColumnLayout {
                anchors.centerIn: parent
                width: parent.width - 16
                spacing: 4
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 8
                    Label {
                        textFormat: Text.PlainText
                        text: "T" + card.table.numero
                        font.pixelSize: 18
                        font.weight: Font.Black
                        color: card.tone
                    }
                    Rectangle { width: 10; height: 10; radius: 5; color: card.tone }
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: card.table.label
                    font.pixelSize: 11
                    font.bold: true
                    color: card.tone
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: parent.width
                    visible: card.table.total !== ""
                    text: card.table.total
                    font.pixelSize: 11
                    color: AppColors.textPrimary
                    elide: Text.ElideRight
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    visible: card.table.articles !== ""
                    text: card.table.articles
                    font.pixelSize: 9
                    color: AppColors.textMuted
                }
            }
        }
    }
}
