import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Reçu": the sale's 80 mm receipt, built when the sheet opens, to share as
// a file or to print. Modal like every sheet: a tap beside it closes it and
// reaches nothing behind, so the till's next order gets no line the
// cashier did not aim at.
BottomSheet {
    id: sheet
    objectName: "recuSheet"
    title: "Reçu"

    function openFor(vente) {
        open()
        recu.charger(vente)
    }

    onClosed: recu.oublier()

    PosRecuModel {
        id: recu
        onFichierPret: (path) => share.openFor(path, "Reçu Zelka Ridad")
    }

    ShareSheet { id: share }

    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: recu.loading
        running: visible
        Material.accent: AppColors.gold
    }

    Label {
        objectName: "recuErreur"
        textFormat: Text.PlainText
        width: parent.width
        visible: recu.erreur !== ""
        text: recu.erreur
        color: AppColors.error
        wrapMode: Text.WordWrap
    }

    Repeater {
        model: recu.pret ? [{ key: "share", icon: "share", label: "Partager", tone: AppColors.info },
                            { key: "print", icon: "print", label: "Imprimer", tone: AppColors.gold }] : []
        ItemDelegate {
            id: entry
            required property var modelData
            objectName: "recu_" + modelData.key
            Accessible.name: modelData.label
            width: parent.width
            contentItem: RowLayout {
                spacing: 16
                AppIcon { name: entry.modelData.icon; color: entry.modelData.tone; size: 22 }
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: entry.modelData.label; font: AppTheme.bodyLarge; color: AppColors.textPrimary }
            }
            onClicked: {
                // The sheet goes first: the print dialog and the share
                // sheet should not open behind it.
                const key = entry.modelData.key
                sheet.close()
                if (key === "share")
                    recu.partager()
                else
                    recu.imprimer()
            }
        }
    }
}
