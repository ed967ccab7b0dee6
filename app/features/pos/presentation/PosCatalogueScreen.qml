import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Catalogue — <register>": the register's products as the back end keeps
// them, with their form, restock, deletion and the import of a space's menu.
// Every change is sent first and the list read again; nothing is kept here.
PageScaffold {
    id: page
    objectName: "posCatalogueScreen"

    // The register ({id, nom}); or its id and name given apart.
    property var caisse: ({})
    property string caisseId: caisse && caisse.id ? caisse.id : ""
    property string caisseNom: caisse && caisse.nom ? caisse.nom : ""
    title: "Catalogue — " + caisseNom

    // The product whose ⋮ menu is open.
    property string menuProduit: ""

    PosCatalogueModel {
        id: catalogue
        caisseId: page.caisseId
        onEchec: (message) => Shell.showSnackTone(message, "error", 4000)
        onEnregistrementTermine: (ok) => form.termine(ok)
        onReapproTermine: (ok) => reappro.termine(ok)
        onInformation: (message) => Shell.showSnack(message, 4000)
        onEspacesAChoisir: (espaces) => espaceSheet.openWith(espaces)
    }

    Item {
        objectName: "importerMenu"
        parent: page
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 8
        z: 2
        width: 40
        height: 40
        BusyIndicator {
            anchors.centerIn: parent
            width: 26
            height: 26
            visible: catalogue.importEnCours
            running: visible
            Material.accent: AppColors.gold
        }
        AppIconButton {
            objectName: "importerButton"
            anchors.fill: parent
            visible: !catalogue.importEnCours
            iconName: "download"
            toolTip: "Importer depuis un menu"
            onClicked: catalogue.importer()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: catalogue.loading
        running: visible
        Material.accent: AppColors.gold
    }

    Label {
        objectName: "catalogueErreur"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        visible: !catalogue.loading && catalogue.erreur !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: catalogue.erreur
        color: AppColors.error
    }

    Label {
        objectName: "catalogueVide"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: catalogue.vide
        horizontalAlignment: Text.AlignHCenter
        text: "Aucun produit.\nAppuyez sur + pour commencer."
        color: AppColors.textMuted
    }

    ListView {
        id: list
        objectName: "catalogueProduits"
        anchors.fill: parent
        visible: !catalogue.loading && catalogue.erreur === "" && !catalogue.vide
        model: catalogue
        spacing: 8
        topMargin: 12
        bottomMargin: 88 // room for "Ajouter"
        clip: true
        reuseItems: true
        cacheBuffer: 400
        readonly property real contentW: Math.min(width - 2 * Responsive.hPad(width), 760)
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: slot
            required property string produitId
            required property string nom
            required property string categorie
            required property string emoji
            required property string prixTexte
            required property string stockEtat
            required property string stockTexte
            required property int stock
            required property string imageUrl
            required property bool occupe
            width: list.width
            implicitHeight: tile.implicitHeight
            ProduitTile {
                id: tile
                objectName: "produit_" + slot.produitId
                width: list.contentW
                anchors.horizontalCenter: parent.horizontalCenter
                produitId: slot.produitId
                nom: slot.nom
                categorie: slot.categorie
                emoji: slot.emoji
                prixTexte: slot.prixTexte
                stockEtat: slot.stockEtat
                stockTexte: slot.stockTexte
                imageUrl: slot.imageUrl
                occupe: slot.occupe
                onActions: (anchor) => {
                    page.menuProduit = slot.produitId
                    reappro.nom = slot.nom
                    reappro.stock = slot.stock
                    produitMenu.popup(anchor, 0, anchor.height)
                }
            }
        }
    }

    AppButton {
        objectName: "ajouterProduit"
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        iconName: "add"
        text: "Ajouter"
        onClicked: form.openFor({})
    }

    AppMenu {
        id: produitMenu
        objectName: "produitActions"
        AppMenuItem {
            objectName: "modifierProduit"
            text: "Modifier"
            onTriggered: form.openFor(catalogue.produit(page.menuProduit))
        }
        AppMenuItem {
            objectName: "reapproProduit"
            text: "Réapprovisionner"
            tone: AppColors.success
            onTriggered: reappro.openFor(page.menuProduit, reappro.nom, reappro.stock)
        }
        AppMenuItem {
            objectName: "supprimerProduit"
            text: "Supprimer"
            tone: AppColors.error
            onTriggered: catalogue.supprimer(page.menuProduit)
        }
    }

    ProduitFormSheet {
        id: form
        onEnregistre: (produit, nouveau, ouvert) => catalogue.enregistrer(produit, nouveau, ouvert)
    }

    ReapproDialog {
        id: reappro
        lecteur: catalogue
        onAjoute: (produitId, quantite) => catalogue.reapprovisionner(produitId, quantite)
    }

    BottomSheet {
        id: espaceSheet
        objectName: "espacesImport"
        title: "Importer depuis quel menu ?"
        property var espaces: []
        function openWith(liste) {
            espaces = liste
            open()
        }
        Repeater {
            model: espaceSheet.espaces
            ItemDelegate {
                id: entry
                required property var modelData
                required property int index
                objectName: "espace_" + index
                Accessible.name: modelData.nom
                width: parent ? parent.width : 0
                onClicked: {
                    espaceSheet.close()
                    catalogue.importerDepuis(modelData.id)
                }
                contentItem: RowLayout {
                    spacing: 12
                    AppIcon { name: "restaurant"; size: 22; color: AppColors.gold }
                    Label {
                        Layout.fillWidth: true
                        text: entry.modelData.nom
                        textFormat: Text.PlainText
                        color: AppColors.textPrimary
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
