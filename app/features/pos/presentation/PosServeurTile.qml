import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One waiter. The PIN is never shown: every waiter has one.
AppCard {
    id: tile
    property int position: 0
    property string nom: ""
    property bool occupe: false
    signal supprimer()

    padding: 12
    RowLayout {
        width: parent.width
        spacing: 10
        AppIcon { name: "person"; size: 22; color: AppColors.textMuted }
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
            Label { textFormat: Text.PlainText; text: "PIN : ••••"; font.pixelSize: 12; color: AppColors.textMuted }
        }
        AppIconButton {
            objectName: "supprimerServeur_" + tile.position
            enabled: !tile.occupe
            iconName: "delete"
            iconColor: AppColors.error
            toolTip: "Supprimer le serveur"
            Accessible.name: "Supprimer le serveur " + tile.nom
            onClicked: tile.supprimer()
        }
    }
}
