import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "QR Codes — Tables": one code per table as the plan stood when this
// screen was opened, and the A4 sheet of them all to print or share.
PageScaffold {
    id: page
    objectName: "posQrTablesScreen"
    title: "QR Codes \u2014 Tables"

    property var tables: []

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }

    PosQrTablesModel {
        id: qr
        tables: page.tables
        // A sheet finished after the screen was left is not pushed on the user.
        onPret: (path) => { if (page.visible) share.openFor(path, "QR Codes Tables") }
        onEchec: (message) => { if (page.visible) Shell.showSnackTone(message, "error", 4000) }
    }

    ShareSheet { id: share }

    Row {
        parent: page
        x: page.width - width - 12
        y: 8
        z: 2
        spacing: 4
        AppIconButton {
            objectName: "shareQrButton"
            iconName: "share"
            iconColor: AppColors.gold
            toolTip: "Partager PDF"
            enabled: !qr.occupe
            onClicked: qr.preparerPartage()
        }
        AppIconButton {
            objectName: "printQrButton"
            iconName: "print"
            iconColor: AppColors.gold
            toolTip: "Imprimer PDF"
            enabled: !qr.occupe
            onClicked: qr.imprimer()
        }
    }

    Label {
        objectName: "aucuneTable"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: qr.cartes.length === 0
        text: "Aucune table configurée"
        font.pixelSize: 13
        color: AppColors.textMuted
    }

    readonly property real contentW: Math.min(width - 2 * Responsive.hPad(width), 560)

    Rectangle {
        id: banner
        objectName: "qrInfo"
        x: (parent.width - page.contentW) / 2
        y: 16
        width: page.contentW
        visible: qr.cartes.length > 0
        implicitHeight: bannerRow.implicitHeight + 24
        radius: 12
        color: page.tint(AppColors.info, 0.1)
        border.color: page.tint(AppColors.info, 0.4)
        RowLayout {
            id: bannerRow
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
            spacing: 10
            AppIcon { name: "info"; size: 20; color: AppColors.info }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Imprimez ces QR codes et placez-les sur chaque table. Les clients peuvent les scanner pour accéder au menu."
                font: AppTheme.bodyMedium
                color: AppColors.info
            }
        }
    }

    GridView {
        id: grid
        objectName: "qrGrid"
        readonly property real contentW: page.contentW
        readonly property real gap: 16
        x: (parent.width - contentW) / 2
        y: banner.y + banner.height + 16
        width: contentW + gap
        height: parent.height - y
        visible: qr.cartes.length > 0
        clip: true
        model: qr.cartes
        cellWidth: (contentW + gap) / 2
        cellHeight: (cellWidth - gap) / 0.85 + gap
        bottomMargin: 24
        cacheBuffer: 600

        delegate: Item {
            id: cell
            required property var modelData
            required property int index
            width: grid.cellWidth
            height: grid.cellHeight
            Rectangle {
                objectName: "qrCard_" + cell.index
                width: cell.width - grid.gap
                height: cell.height - grid.gap
                radius: 14
                color: AppColors.card
                border.width: 1.5
                border.color: page.tint(cell.modelData.couleur, 0.4)
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: "Table " + cell.modelData.numero
                            font.pixelSize: 15
                            font.bold: true
                            color: cell.modelData.couleur
                            elide: Text.ElideRight
                        }
                        Rectangle {
                            implicitWidth: chipLabel.implicitWidth + 14
                            implicitHeight: chipLabel.implicitHeight + 6
                            radius: height / 2
                            color: page.tint(cell.modelData.couleur, 0.12)
                            Label {
                                id: chipLabel
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: cell.modelData.label
                                font.pixelSize: 10
                                font.bold: true
                                color: cell.modelData.couleur
                            }
                        }
                    }
                    Item { Layout.fillHeight: true }
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 110 + 16
                        implicitHeight: implicitWidth
                        radius: 10
                        // White in both themes: a code reads best black on white.
                        color: "white"
                        QrImage {
                            anchors.centerIn: parent
                            text: cell.modelData.code
                            size: 110
                        }
                    }
                    Item { Layout.fillHeight: true }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: cell.modelData.code
                        font.pixelSize: 9
                        color: AppColors.textMuted
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
