pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Menu — <space>": the products of the space's digital menu as the back end
// keeps them, with their form and their deletion. Every change is sent
// first and the list read again; nothing is kept here.
PageScaffold {
    id: page
    objectName: "menuCatalogueScreen"
    title: "Menu — " + espaceNom

    property string espaceId: ""
    property string espaceNom: ""
    // The product whose ⋮ menu is open.
    property string menuProduit: ""
    property string menuNom: ""

    MenuCatalogueModel {
        id: catalogue
        espaceId: page.espaceId
        onEchec: (message) => Shell.showSnack(message, 4000, false)
        // A save whose sheet was closed meanwhile still says when it failed.
        onEnregistrementTermine: (saisie, ok, message) => {
            if (!form.termine(saisie, ok, message) && !ok)
                Shell.showSnack(message, 4000, true)
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: catalogue.loading
        running: visible
        Material.accent: AppColors.gold
    }

    ColumnLayout {
        objectName: "catalogueErreur"
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        visible: !catalogue.loading && catalogue.erreur !== ""
        spacing: 8
        Label { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: "Erreur de chargement."; color: AppColors.error }
        Label {
            objectName: "catalogueErreurTexte"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: catalogue.erreur
            color: AppColors.error
        }
        AppButton {
            objectName: "catalogueReessayer"
            Layout.alignment: Qt.AlignHCenter
            variant: "text"
            text: "Réessayer"
            onClicked: catalogue.actualiser()
        }
    }

    Label {
        objectName: "catalogueVide"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: !catalogue.loading && catalogue.erreur === "" && catalogue.produits.length === 0
        horizontalAlignment: Text.AlignHCenter
        text: "Aucun produit.\nAppuyez sur + pour créer votre carte."
        color: AppColors.textMuted
    }

    ListView {
        id: list
        objectName: "catalogueListe"
        anchors.fill: parent
        visible: !catalogue.loading && catalogue.erreur === "" && count > 0
        model: catalogue.produits
        spacing: 8
        topMargin: 12
        bottomMargin: 100 // the last tile clear of "Ajouter"
        clip: true
        readonly property real contentW: Math.min(width - 2 * Responsive.hPad(width), 760)
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: if (atYBeginning && verticalOvershoot < -60) catalogue.actualiser()

        delegate: Item {
            id: slot
            required property var modelData
            required property int index
            width: list.width
            implicitHeight: tile.implicitHeight

            AppCard {
                id: tile
                objectName: "menuProduit_" + slot.index
                width: list.contentW
                anchors.horizontalCenter: parent.horizontalCenter
                implicitHeight: 80
                padding: 12

                RowLayout {
                    anchors.fill: parent
                    spacing: 12

                    Rectangle {
                        implicitWidth: 56
                        implicitHeight: 56
                        radius: 10
                        color: AppColors.surface
                        clip: true
                        Label {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            visible: slot.modelData.image === ""
                            text: slot.modelData.emoji
                            font.pixelSize: 26
                        }
                        AppIcon {
                            anchors.centerIn: parent
                            visible: photo.status === Image.Error
                            name: "broken_image"
                            size: 24
                            color: AppColors.textMuted
                        }
                        Image {
                            id: photo
                            anchors.fill: parent
                            visible: status === Image.Ready
                            source: slot.modelData.image
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                            sourceSize.width: 112
                            RoundedCorners { cornerRadius: 10; backdrop: AppColors.card }
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: slot.modelData.nom
                            font.bold: true
                            elide: Text.ElideRight
                            color: AppColors.textPrimary
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            Label {
                                textFormat: Text.PlainText
                                Layout.maximumWidth: tile.availableWidth / 3
                                text: slot.modelData.categorie
                                elide: Text.ElideRight
                                font: AppTheme.bodySmall
                                color: AppColors.textMuted
                            }
                            Rectangle {
                                objectName: "indisponible_" + slot.index
                                visible: slot.modelData.indisponible
                                implicitWidth: badge.implicitWidth + 12
                                implicitHeight: badge.implicitHeight + 4
                                radius: 6
                                color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.15)
                                Label {
                                    id: badge
                                    textFormat: Text.PlainText
                                    anchors.centerIn: parent
                                    text: "Indisponible"
                                    font.pixelSize: 11
                                    color: AppColors.warning
                                }
                            }
                            Item { Layout.fillWidth: true }
                        }
                    }

                    Label {
                        textFormat: Text.PlainText
                        text: slot.modelData.prix
                        font.bold: true
                        color: AppColors.gold
                    }

                    Item {
                        implicitWidth: 40
                        implicitHeight: 40
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 26
                            height: 26
                            visible: slot.modelData.occupe
                            running: visible
                            Material.accent: AppColors.gold
                        }
                        AppIconButton {
                            id: plus
                            objectName: "produitMenu_" + slot.index
                            anchors.fill: parent
                            visible: !slot.modelData.occupe
                            iconName: "more_vert"
                            toolTip: "Actions"
                            Accessible.name: "Actions, " + slot.modelData.nom
                            onClicked: {
                                page.menuProduit = slot.modelData.id
                                page.menuNom = slot.modelData.nom === "—" ? "" : slot.modelData.nom
                                produitActions.popup(plus, 0, plus.height)
                            }
                        }
                    }
                }
            }
        }
    }

    AppButton {
        objectName: "ajouterMenuProduit"
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        iconName: "add"
        text: "Ajouter"
        onClicked: form.openFor({}, "")
    }

    AppMenu {
        id: produitActions
        objectName: "menuProduitActions"
        AppMenuItem {
            objectName: "modifierMenuProduit"
            text: "Modifier"
            onTriggered: form.openFor(catalogue.produit(page.menuProduit), page.menuProduit)
        }
        AppMenuItem {
            objectName: "supprimerMenuProduit"
            text: "Supprimer"
            tone: AppColors.error
            onTriggered: confirmDelete.openWith("Supprimer ce produit ?", page.menuNom)
        }
    }

    ConfirmDialog {
        id: confirmDelete
        objectName: "supprimerMenuProduitDialog"
        destructive: true
        confirmText: "Supprimer"
        property string produitId: ""
        onAboutToShow: produitId = page.menuProduit
        onAnswered: (yes) => { if (yes) catalogue.supprimer(produitId) }
    }

    MenuProduitFormSheet {
        id: form
        onEnregistre: (formulaire, nouveau, produitId, saisie, ouvert) => catalogue.enregistrer(saisie, formulaire, nouveau, produitId, ouvert)
    }
}
