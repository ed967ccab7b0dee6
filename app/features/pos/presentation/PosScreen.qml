import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// Selling on one register: the open orders, the product grid with its
// search and categories, and the selected order's cart beside the grid
// (from 900 px) or at its foot.
//
// It is the screen a cashier opens most, and made whole in one go it held
// the window a quarter to half a second. Its frame (the bar with the
// register's name and actions, the orders bar, the search and categories)
// comes with the push; the rest is made a slice at a time between frames,
// each part in a loader of its own that starts once the part before it is
// made: the grid, the cart, then the sheets. While the screen opens
// its product cards are made a few at a time too; afterwards (a filter, the
// catalogue read again) at once, as a list does. A sheet asked for before
// its slice came is made there and then.
PageScaffold {
    id: page
    objectName: "posScreen"
    // The register in its stored form, and the waiter who entered the PIN ({id, nom}) or null.
    property var caisse: ({})
    property var serveur: null
    readonly property bool large: width >= 900
    property bool catalogueOuvert: false

    // The selected order's state and operations, for the sheets and checkout
    // this screen opens: they hand their results back through it.
    readonly property PosVenteModel venteModel: vente

    PosVenteModel {
        id: vente
        caisse: page.caisse
        serveur: page.serveur
        onFiltresReinitialises: searchField.text = ""
    }

    // Every slice made, the sheets last.
    readonly property bool construit: encaissementLoader.status === Loader.Ready
    // Cards are made between frames until the screen has shown its first
    // ones (or has none to show), every slice made.
    property bool cartesEnDiffere: true
    property int cartesEnCours: 0
    property bool cartesVues: false
    readonly property bool ouverte: construit && !vente.chargement && cartesEnCours === 0
                                    && (vente.produits.count === 0 || cartesVues)
    onOuverteChanged: if (ouverte) cartesEnDiffere = false

    function effacerFiltres() {
        searchField.text = ""
        vente.produits.effacerFiltres()
    }

    // A sheet's loader, its sheet made now if its slice has not come yet.
    function feuille(loader) {
        loader.asynchronous = false
        loader.active = true
        return loader.item
    }

    Component.onCompleted: vente.ouvrir()
    Component.onDestruction: vente.fermer()

    // Back from the catalogue: its changes show in the grid.
    StackView.onActivated: {
        if (catalogueOuvert) {
            catalogueOuvert = false
            vente.rechargerProduits()
        }
    }

    function ouvrirCatalogue() {
        catalogueOuvert = true
        Navigator.push("PosCatalogueScreen", { caisse: page.caisse })
    }

    // The sheets and checkout open through these four only; each hands its
    // result back here, to the order that was selected when it opened.
    function ouvrirRemise() {
        // Only a waiter who entered the PIN in this run unlocks the discount;
        // a waiter restored from storage is asked again.
        const waiter = vente.serveurDeverrouille
        const id = waiter && waiter.id ? waiter.id : ""
        feuille(remiseLoader).openFor(vente.totalBrut, id, vente.remise || ({}))
    }
    function ouvrirClient() { feuille(clientLoader).openFor(vente.clientNom === undefined ? null : vente.clientNom) }
    function ouvrirReservation() { feuille(reservationLoader).openFor(vente.reservationId || "") }
    function encaisser() {
        if (vente.caisseIntrouvable)
            return
        const uid = vente.selectedUid
        feuille(encaissementLoader).ouvrir(page.caisse, page.serveur, vente.commande(uid), String(uid))
    }
    function ouvrirMenuCommande(index) {
        const menu = feuille(ticketMenuLoader)
        menu.index = index
        menu.open()
    }
    function renommerCommande(index) { feuille(renameLoader).ouvrir(index) }

    // The title block: register, waiter, linked reservation; it opens the reservation picker.
    AbstractButton {
        objectName: "posTitre"
        Accessible.name: "Lier une réservation"
        parent: page
        x: 48
        y: 0
        z: 2
        width: Math.max(0, page.width - 48 - actions.width - 16)
        // Above the bar's border line.
        height: 55
        onClicked: page.ouvrirReservation()
        // Covers the bar's own one-line title with the register's block.
        background: Rectangle { color: AppTheme.appBarBackground }
        contentItem: ColumnLayout {
            spacing: 0
            Item { Layout.fillHeight: true }
            Label {
                Layout.fillWidth: true
                text: vente.caisse.nom || ""
                textFormat: Text.PlainText
                font: AppTheme.appBarTitle
                color: AppColors.textPrimary
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                visible: vente.serveurNom !== ""
                text: "👤 " + vente.serveurNom
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: AppColors.textMuted
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                visible: vente.reservationLabel !== null
                text: "📋 " + (vente.reservationLabel || "")
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: AppColors.gold
                elide: Text.ElideRight
            }
            Item { Layout.fillHeight: true }
        }
    }

    Row {
        id: actions
        parent: page
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 8
        z: 2
        AppIconButton {
            objectName: "posHistorique"
            iconName: "receipt"
            toolTip: "Historique"
            onClicked: Navigator.push("PosHistoriqueScreen", { caisseId: page.caisse.id, caisseNom: page.caisse.nom })
        }
        AppIconButton {
            objectName: "posCatalogue"
            iconName: "package"
            toolTip: "Catalogue"
            onClicked: page.ouvrirCatalogue()
        }
    }

    // Until the grid's slice is there.
    BusyIndicator {
        anchors.centerIn: parent
        visible: grille.status !== Loader.Ready
        running: visible
        Material.accent: AppColors.gold
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // The orders bar, the offline band, the search and the categories
            // come with the frame: the cashier may type at once.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                PosTicketBar {
                    Layout.fillWidth: true
                    tickets: vente.tickets
                    idx: vente.idx
                    onSwitchTo: (index) => vente.switchTicket(index)
                    onAdd: vente.addTicket()
                    onMenu: (index) => page.ouvrirMenuCommande(index)
                }

                ErrorBanner {
                    objectName: "caisseIntrouvable"
                    Layout.fillWidth: true
                    Layout.margins: 8
                    text: vente.caisseIntrouvable
                          ? "Cette caisse n'existe plus : ses commandes ne peuvent plus être encaissées. "
                            + "Fermez-les depuis la barre des commandes."
                          : ""
                }

                Rectangle {
                    objectName: "posHorsLigne"
                    readonly property bool offline: Shell.connectivity ? Shell.connectivity.offline : false
                    Layout.fillWidth: true
                    Layout.preferredHeight: offline ? 34 : 0
                    visible: Layout.preferredHeight > 0
                    clip: true
                    color: AppColors.error
                    Behavior on Layout.preferredHeight { NumberAnimation { duration: 300 } }
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "wifi_off"; size: 16; color: "white" }
                        Label { textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter; text: "Mode hors-ligne — ventes sauvegardées localement"; color: "white"; font.pixelSize: 13 }
                    }
                }

                AppTextField {
                    id: searchField
                    objectName: "posRecherche"
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    Layout.topMargin: 10
                    placeholderText: "Rechercher un produit…"
                    iconName: "search"
                    inputMethodHints: Qt.ImhNoPredictiveText
                    onTextChanged: vente.produits.search = text
                }

                ListView {
                    id: categories
                    objectName: "posCategories"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 44
                    Layout.leftMargin: 12
                    orientation: ListView.Horizontal
                    spacing: 8
                    clip: true
                    model: vente.categories
                    delegate: AppChip {
                        required property var modelData
                        objectName: "categorie_" + modelData.index
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        text: modelData.label
                        font.bold: checked
                        // The model decides: a second tap on the selected chip clears it.
                        checkable: false
                        checked: vente.produits.categorie === modelData.index
                        onClicked: vente.produits.basculerCategorie(modelData.index)
                    }
                }
            }

            // The grid, or what stands in for it (loading, an error, no product).
            Loader {
                id: grille
                Layout.fillWidth: true
                Layout.fillHeight: true
                asynchronous: true
                sourceComponent: Item {
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: vente.chargement
                        running: visible
                        Material.accent: AppColors.gold
                    }
                    Label {
                        objectName: "posErreur"
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 40, 480)
                        visible: !vente.chargement && vente.erreur !== "" && vente.produits.total === 0
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: vente.erreur
                        color: AppColors.error
                    }
                    ColumnLayout {
                        objectName: "aucunProduit"
                        anchors.centerIn: parent
                        visible: !vente.chargement && vente.erreur === "" && vente.produits.total === 0
                        spacing: 8
                        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "package"; size: 44; color: AppColors.textMuted }
                        Label { textFormat: Text.PlainText; Layout.alignment: Qt.AlignHCenter; text: "Aucun produit"; color: AppColors.textMuted }
                        AppButton {
                            objectName: "ajouterProduits"
                            Layout.alignment: Qt.AlignHCenter
                            variant: "outlined"
                            text: "Ajouter des produits"
                            onClicked: page.ouvrirCatalogue()
                        }
                    }
                    ColumnLayout {
                        objectName: "aucuneCorrespondance"
                        anchors.centerIn: parent
                        visible: vente.produits.total > 0 && vente.produits.count === 0 && vente.produits.filtreActif
                        spacing: 8
                        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "search"; size: 44; color: AppColors.textMuted }
                        Label { textFormat: Text.PlainText; Layout.alignment: Qt.AlignHCenter; text: "Aucun produit ne correspond"; color: AppColors.textMuted }
                        AppButton {
                            objectName: "effacerFiltres"
                            Layout.alignment: Qt.AlignHCenter
                            variant: "text"
                            text: "Effacer les filtres"
                            onClicked: page.effacerFiltres()
                        }
                    }

                    ColumnLayout {
                        anchors.fill: parent
                        visible: vente.produits.count > 0
                        spacing: 0

                        Rectangle {
                            objectName: "stockFaible"
                            Layout.fillWidth: true
                            Layout.leftMargin: 12
                            Layout.rightMargin: 12
                            Layout.bottomMargin: 6
                            implicitHeight: 30
                            radius: 8
                            visible: vente.produits.stockFaible !== ""
                            color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.14)
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 10
                                anchors.rightMargin: 10
                                spacing: 6
                                AppIcon { name: "warning"; size: 16; color: AppColors.warning }
                                Label {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: "Stock faible : " + vente.produits.stockFaible
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: AppColors.warning
                                    font.pixelSize: 12
                                }
                            }
                        }

                        GridView {
                            id: grid
                            objectName: "posGrille"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            leftMargin: 12
                            rightMargin: 2
                            bottomMargin: 12
                            clip: true
                            readonly property real avail: width - leftMargin - rightMargin
                            readonly property int columns: Math.max(1, Math.ceil(avail / 160))
                            cellWidth: avail / columns
                            cellHeight: (cellWidth - 10) / 0.74 + 10
                            model: vente.produits
                            delegate: Item {
                                id: cell
                                required property string produitId
                                required property string nom
                                required property string prixTexte
                                required property string emoji
                                required property string imageUrl
                                required property var stock
                                required property bool rupture
                                required property bool faible
                                required property int qte
                                width: grid.cellWidth
                                height: grid.cellHeight

                                // The card's place while it is made: its frame.
                                Rectangle {
                                    width: cell.width - 10
                                    height: cell.height - 10
                                    visible: carte.status !== Loader.Ready
                                    radius: 12
                                    color: AppColors.card
                                    border.color: AppColors.border
                                }
                                Loader {
                                    id: carte
                                    width: cell.width - 10
                                    height: cell.height - 10
                                    asynchronous: page.cartesEnDiffere
                                    // Counted while made between frames: the screen is open
                                    // once its first cards are.
                                    property bool compte: false
                                    Component.onCompleted: {
                                        if (status === Loader.Loading) {
                                            compte = true
                                            ++page.cartesEnCours
                                        }
                                    }
                                    onLoaded: {
                                        page.cartesVues = true
                                        if (compte) {
                                            compte = false
                                            --page.cartesEnCours
                                        }
                                    }
                                    Component.onDestruction: if (compte) --page.cartesEnCours
                                    sourceComponent: PosProduitCard {
                                        produitId: cell.produitId
                                        nom: cell.nom
                                        prixTexte: cell.prixTexte
                                        emoji: cell.emoji
                                        imageUrl: cell.imageUrl
                                        stock: cell.stock
                                        rupture: cell.rupture
                                        faible: cell.faible
                                        qte: cell.qte
                                        onClicked: vente.addProduit(cell.produitId)
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // Sized by its bar, as the top slice is.
            Item {
                Layout.fillWidth: true
                implicitHeight: barre.implicitHeight
                visible: !page.large && vente.lignes.length > 0
                Loader {
                    id: barre
                    width: parent.width
                    active: panneau.status === Loader.Ready
                    asynchronous: true
                    sourceComponent: PosPanierBar {
                        vente: page.venteModel
                        onRemise: page.ouvrirRemise()
                        onClient: page.ouvrirClient()
                        onEncaisser: page.encaisser()
                    }
                }
            }
        }

        // Its room is kept while it is made: the grid keeps its columns.
        Loader {
            id: panneau
            Layout.preferredWidth: 360
            Layout.fillHeight: true
            visible: page.large
            active: grille.status === Loader.Ready
            asynchronous: true
            sourceComponent: PosPanierPanel {
                vente: page.venteModel
                onRemise: page.ouvrirRemise()
                onClient: page.ouvrirClient()
                onEncaisser: page.encaisser()
            }
        }
    }

    // The sheets, made one after the other once the screen's parts are.

    // The selected order's actions.
    Loader {
        id: ticketMenuLoader
        active: barre.status === Loader.Ready
        asynchronous: true
        sourceComponent: BottomSheet {
            id: ticketMenu
            objectName: "ticketMenu"
            property int index: 0
            title: vente.tickets.length > index ? vente.tickets[index].label : ""
            ColumnLayout {
                width: parent.width
                spacing: 4
                AppButton {
                    objectName: "renommerTicket"
                    Layout.fillWidth: true
                    variant: "text"
                    iconName: "edit"
                    text: "Renommer"
                    onClicked: { ticketMenu.close(); page.renommerCommande(ticketMenu.index) }
                }
                AppButton {
                    objectName: "fermerTicket"
                    Layout.fillWidth: true
                    visible: vente.tickets.length >= 2
                    variant: "danger"
                    iconName: "close"
                    text: "Fermer cette commande"
                    onClicked: { ticketMenu.close(); vente.closeTicket(ticketMenu.index) }
                }
            }
        }
    }

    Loader {
        id: renameLoader
        active: ticketMenuLoader.status === Loader.Ready
        asynchronous: true
        sourceComponent: Popup {
            id: renameDialog
            objectName: "renameDialog"
            property int index: 0
            function ouvrir(i) {
                index = i
                renameField.text = vente.tickets[i].label
                open()
                renameField.input.forceActiveFocus()
            }
            function valider() {
                vente.renameTicket(index, renameField.text)
                close()
            }
            parent: Overlay.overlay
            modal: true
            Overlay.modal: ModalScrim {}
            focus: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            width: parent ? Math.min(parent.width - 48, 400) : 400
            x: parent ? (parent.width - width) / 2 : 0
            y: parent ? (parent.height - height) / 2 : 0
            padding: 24
            background: Rectangle { color: AppColors.card; radius: 20; border.color: AppColors.border }
            contentItem: ColumnLayout {
                spacing: 12
                Label { textFormat: Text.PlainText; objectName: "renameTitre"; text: "Renommer la commande"; font: AppTheme.titleLarge; color: AppColors.textPrimary }
                AppTextField {
                    id: renameField
                    objectName: "renameField"
                    Layout.fillWidth: true
                    placeholderText: "Ex : Table 5"
                    onAccepted: renameDialog.valider()
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    AppButton { objectName: "renameAnnuler"; variant: "text"; text: "Annuler"; onClicked: renameDialog.close() }
                    AppButton { objectName: "renameOk"; text: "OK"; onClicked: renameDialog.valider() }
                }
            }
        }
    }

    Loader {
        id: remiseLoader
        active: renameLoader.status === Loader.Ready
        asynchronous: true
        sourceComponent: RemiseSheet {
            onApplied: (remise) => vente.setRemise(remise)
            onRemoved: vente.clearRemise()
        }
    }

    Loader {
        id: clientLoader
        active: remiseLoader.status === Loader.Ready
        asynchronous: true
        sourceComponent: ClientSelectorSheet {
            onChosen: (nom, tel) => vente.setClient(nom, tel)
            onRemoved: vente.clearClient()
        }
    }

    Loader {
        id: reservationLoader
        active: clientLoader.status === Loader.Ready
        asynchronous: true
        sourceComponent: ReservationSelectorSheet {
            onLinked: (reservationId, label) => vente.setReservation(reservationId, label)
            onUnlinked: vente.clearReservation()
        }
    }

    // The checkout empties the sold order itself, by its key, in the same
    // commit as its sale, even when another one is selected by then.
    Loader {
        id: encaissementLoader
        active: reservationLoader.status === Loader.Ready
        asynchronous: true
        sourceComponent: EncaissementFlow {
            onProduitsARelire: vente.rechargerProduits()
        }
    }
}
