import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One register: a tap opens it for selling. Its day's history is one tap
// away; it can be removed only while another register remains.
AbstractButton {
    id: tile
    property int position: 0
    property string nom: ""
    property bool supprimable: false
    property bool occupe: false
    readonly property bool narrow: width < 480
    Accessible.name: nom
    signal ouvrir()
    signal historique()
    signal renommer()
    signal supprimer()

    implicitHeight: row.implicitHeight + 24
    hoverEnabled: true
    onClicked: tile.ouvrir()

    background: Rectangle {
        objectName: "ouvrir_" + tile.position
        radius: 14
        color: tile.hovered ? AppColors.surface : AppColors.card
        border.color: AppColors.border
    }

    contentItem: Item {
        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 6
            anchors.topMargin: 12
            anchors.bottomMargin: 12
            spacing: 10
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: 12
                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.15)
                AppIcon { anchors.centerIn: parent; name: "point_of_sale"; size: 22; color: AppColors.gold }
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
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: "Appuyer pour ouvrir"
                    font.pixelSize: 12
                    color: AppColors.textMuted
                    elide: Text.ElideRight
                }
            }
            // Wide: each action its own button; narrow: one menu, so the name keeps its room.
            AppIconButton {
                objectName: "historique_" + tile.position
                visible: !tile.narrow
                iconName: "receipt"
                iconColor: AppColors.textMuted
                toolTip: "Historique"
                Accessible.name: "Historique, " + tile.nom
                onClicked: tile.historique()
            }
            AppIconButton {
                objectName: "renommerCaisse_" + tile.position
                visible: !tile.narrow
                iconName: "edit"
                iconColor: AppColors.textMuted
                toolTip: "Renommer"
                Accessible.name: "Renommer, " + tile.nom
                onClicked: tile.renommer()
            }
            AppIconButton {
                objectName: "supprimerCaisse_" + tile.position
                visible: tile.supprimable && !tile.narrow
                enabled: !tile.occupe
                iconName: "delete"
                iconColor: AppColors.error
                toolTip: "Supprimer la caisse"
                Accessible.name: "Supprimer la caisse, " + tile.nom
                onClicked: tile.supprimer()
            }
            AppIconButton {
                id: more
                objectName: "actionsCaisse_" + tile.position
                visible: tile.narrow
                iconName: "more_vert"
                iconColor: AppColors.textMuted
                toolTip: "Actions"
                Accessible.name: "Actions, " + tile.nom
                onClicked: menu.popup(more, 0, more.height)
            }
            AppIcon { visible: !tile.narrow; name: "chevron_right"; size: 20; color: AppColors.textMuted }
        }
    }

    AppMenu {
        id: menu
        AppMenuItem { text: "Historique"; onTriggered: tile.historique() }
        AppMenuItem { text: "Renommer"; onTriggered: tile.renommer() }
        AppMenuItem {
            text: "Supprimer"
            // Only while another register remains.
            visible: tile.supprimable
            height: visible ? implicitHeight : 0
            enabled: !tile.occupe
            onTriggered: tile.supprimer()
        }
    }
}
