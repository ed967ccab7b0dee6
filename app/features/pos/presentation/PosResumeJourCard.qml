import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Aujourd'hui": the day's revenue, number of sales and average basket
// over the device's registers. Without figures (not computed, or failed)
// it shows zeros; while they are computed, a spinner.
AppCard {
    id: card
    objectName: "resumeJourCard"

    property bool loading: true
    property var figures: null

    ColumnLayout {
        width: parent.width
        spacing: 12

        RowLayout {
            spacing: 8
            AppIcon { name: "calendar"; size: 18; color: AppColors.gold }
            Label { textFormat: Text.PlainText; text: "Aujourd'hui"; font.bold: true; color: AppColors.gold }
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 28
            implicitHeight: 28
            visible: card.loading
            running: visible
            Material.accent: AppColors.gold
        }

        Item {
            id: figuresRow
            Layout.fillWidth: true
            visible: !card.loading
            implicitHeight: Math.max(ca.implicitHeight, nombre.implicitHeight)
            // Widths in the ratio 4 : 2 : 3, with two thin rules between.
            readonly property real unit: (width - 2 * 17) / 9

            PosFigure {
                id: ca
                objectName: "resumeChiffreAffaires"
                width: figuresRow.unit * 4
                value: card.figures ? card.figures.chiffreAffaires : Formats.money(0)
                caption: "Chiffre d'affaires"
                large: true
            }
            Rectangle { x: ca.width + 8; width: 1; height: parent.height; color: AppColors.border }
            PosFigure {
                id: nombre
                objectName: "resumeNombre"
                x: ca.width + 17
                width: figuresRow.unit * 2
                value: card.figures ? card.figures.nombreTexte : "0"
                caption: card.figures ? card.figures.legende : "Vente"
            }
            Rectangle { x: nombre.x + nombre.width + 8; width: 1; height: parent.height; color: AppColors.border }
            PosFigure {
                objectName: "resumePanierMoyen"
                x: nombre.x + nombre.width + 17
                width: figuresRow.unit * 3
                value: card.figures ? card.figures.panierMoyen : Formats.money(0)
                caption: "Panier moyen"
            }
        }
    }
}
