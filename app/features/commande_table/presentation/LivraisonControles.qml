pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The delivery of an unpaid delivery order, under its card: four steps, the
// buttons that move it on, and the links of the customer's tracking page
// and of the courier's page. `commande` is a card of MenuCommandesModel;
// `actualiser` asks the card's owner to read its list again after a step.
Rectangle {
    id: root
    property var commande: ({})
    property string prefixe: "livraison"
    signal actualiser()

    implicitHeight: contenu.implicitHeight + 20
    radius: 10
    color: Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.08)
    border.color: Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.35)

    LivraisonControls {
        id: controls
        commandeId: root.commande.id || ""
        statut: root.commande.statutLivraison || ""
        livreurToken: root.commande.livreurToken || ""
        suiviToken: root.commande.suiviToken || ""
        onActualiser: root.actualiser()
        onPartage: (texte) => controls.ouvrirPartage(root, texte)
        onEchec: (texte) => Shell.showSnack(texte, 4000, true)
    }

    // The dialog and the sheets are made the first time they are needed:
    // most cards never open them (the courier sheet brings the camera's
    // module with it).
    function agir(action) {
        if (action === "preparer") {
            temps.active = true
            temps.item.openFresh()
        } else if (action === "enRoute") {
            livreur.active = true
            livreur.item.openFresh()
        } else if (action === "livree") {
            controls.livree()
        }
    }

    ColumnLayout {
        id: contenu
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
        spacing: 8

        // Four dots joined by three bars; done up to the current step.
        RowLayout {
            objectName: root.prefixe + "_progression"
            Layout.fillWidth: true
            spacing: 0
            Repeater {
                model: 4
                delegate: RowLayout {
                    id: pas
                    required property int index
                    readonly property bool fait: pas.index <= controls.index
                    Layout.fillWidth: pas.index < 3
                    spacing: 0
                    Rectangle {
                        objectName: root.prefixe + "_point_" + pas.index + (pas.fait ? "_fait" : "")
                        implicitWidth: 20
                        implicitHeight: 20
                        radius: 10
                        color: pas.fait ? AppColors.info : AppColors.surface
                        border.width: pas.fait ? 0 : 2
                        border.color: AppColors.border
                        AppIcon { anchors.centerIn: parent; visible: pas.fait; name: "check"; size: 14; color: "white" }
                    }
                    Rectangle {
                        visible: pas.index < 3
                        Layout.fillWidth: true
                        implicitHeight: 3
                        color: pas.index < controls.index ? AppColors.info : AppColors.border
                    }
                }
            }
        }

        Label {
            objectName: root.prefixe + "_legende"
            Layout.fillWidth: true
            text: controls.legende
            textFormat: Text.PlainText
            font.bold: true
            color: AppColors.textPrimary
        }

        Flow {
            Layout.fillWidth: true
            visible: controls.boutons.length > 0
            spacing: 8
            Repeater {
                model: controls.boutons
                delegate: AppButton {
                    id: etape
                    required property var modelData
                    objectName: root.prefixe + "_" + etape.modelData.action
                    height: 32
                    implicitHeight: 32
                    variant: etape.modelData.primaire ? "primary" : "outlined"
                    tone: AppColors.info
                    text: etape.modelData.label
                    accessibleName: text + ", commande " + (root.commande.reference || "")
                    enabled: !controls.busy
                    onClicked: root.agir(etape.modelData.action)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppButton {
                objectName: root.prefixe + "_suiviClient"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 40
                variant: "outlined"
                tone: AppColors.info
                iconName: "share"
                text: "Suivi client"
                accessibleName: text + ", commande " + (root.commande.reference || "")
                enabled: controls.suiviToken !== ""
                onClicked: controls.partager("suivi")
            }
            AppButton {
                objectName: root.prefixe + "_lienLivreur"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 40
                variant: "outlined"
                iconName: "send"
                text: "Lien livreur"
                accessibleName: text + ", commande " + (root.commande.reference || "")
                enabled: controls.livreurToken !== ""
                onClicked: controls.partager("livreur")
            }
        }

        ProgressBar {
            objectName: root.prefixe + "_occupe"
            Layout.fillWidth: true
            visible: controls.busy
            indeterminate: true
            implicitHeight: 3
            Material.accent: AppColors.info
        }
    }

    Loader { id: temps; active: false; source: "TempsPreparationDialog.qml" }
    Connections {
        target: temps.item
        function onValider(minutes) {
            const refus = controls.preparer(minutes)
            if (refus !== "")
                temps.item.refuser(refus)
            else
                temps.item.close()
        }
        function onIgnorer() { controls.preparerSansTemps() }
    }

    Loader { id: livreur; active: false; source: "LivreurSheet.qml" }
    Connections {
        target: livreur.item
        function onChoisi(fiche) { controls.enRoute(fiche) }
    }
}
