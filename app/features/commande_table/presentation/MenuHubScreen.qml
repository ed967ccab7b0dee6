pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Commande à table": the digital menu of one space: its public link, and a
// tile for each of the menu's screens.
PageScaffold {
    id: page
    objectName: "menuHubScreen"
    title: "Commande à table"

    property string espaceId: ""
    property string espaceNom: "Espace"

    ProviderWatcher { id: lien; provider: "menuLienProvider"; arg: page.espaceId }

    // A screen not built yet opens as its titled placeholder.
    function ouvrir(ecran, titre, proprietes) {
        Navigator.push(ecran, Navigator.hasScreen(ecran) ? proprietes : { title: titre })
    }

    Flickable {
        anchors.fill: parent
        contentHeight: colonne.implicitHeight + 40
        clip: true

        ColumnLayout {
            id: colonne
            x: Responsive.hPad(page.width)
            y: 20
            width: Math.min(parent.width - 2 * x, 760)
            spacing: 12

            Label {
                Layout.fillWidth: true
                text: page.espaceNom
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: AppTheme.titleLarge
                color: AppColors.textPrimary
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Menu digital scannable à table"
                font: AppTheme.bodyMedium
                color: AppColors.textMuted
            }

            Rectangle {
                objectName: "menuLinkBanner"
                Layout.fillWidth: true
                implicitHeight: banner.implicitHeight + 32
                radius: 14
                border.color: AppColors.gold
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.16) }
                    GradientStop { position: 1; color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.04) }
                }
                ColumnLayout {
                    id: banner
                    anchors { fill: parent; margins: 16 }
                    spacing: 8
                    RowLayout {
                        spacing: 8
                        AppIcon { name: "link"; size: 20; color: AppColors.gold }
                        Label { textFormat: Text.PlainText; text: "Lien de mon menu"; font: AppTheme.titleMedium; color: AppColors.textPrimary }
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: "Un seul lien / QR pour tout l'espace, à afficher à l'entrée ou partager. Le client choisit sa table (ou « À emporter ») en commandant."
                        font: AppTheme.bodySmall
                        color: AppColors.textMuted
                    }
                    BusyIndicator {
                        visible: lien.loading && !lien.hasValue && !lien.hasError
                        running: visible
                        implicitWidth: 28
                        implicitHeight: 28
                        Material.accent: AppColors.gold
                    }
                    Label {
                        objectName: "menuLinkError"
                        Layout.fillWidth: true
                        visible: lien.hasError
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        text: "Lien indisponible : " + (lien.error.length > 80 ? lien.error.substring(0, 80) + "…" : lien.error)
                        color: AppColors.error
                    }
                    AppButton {
                        objectName: "menuLinkButton"
                        Layout.fillWidth: true
                        visible: lien.hasValue && !lien.hasError
                        enabled: visible && (lien.value.url || "") !== ""
                        iconName: "share"
                        text: "Afficher, partager ou imprimer"
                        onClicked: carte.openFor(lien.value.url, page.espaceNom)
                    }
                }
            }

            Repeater {
                model: [
                    ["restaurant", "Gérer le menu", "Produits, prix et photos de la carte", "MenuCatalogueScreen"],
                    ["qr_code", "Tables & QR codes", "Un QR par table (le client est déjà à sa table)", "MenuTablesScreen"],
                    ["qr_scanner", "Scanner une table", "Le serveur ouvre les commandes d'une table", "MenuScanScreen"],
                    ["room_service", "Écran cuisine", "Commandes à préparer en temps réel + bip", "KdsScreen"],
                    ["bar_chart", "Pilotage", "Best-sellers, CA par mode, heures de pointe", "MenuAnalyticsScreen"],
                    ["receipt", "Commandes reçues", "Suivre, encaisser et récap du jour", "MenuCommandesScreen"],
                    ["send", "Modes & livraison", "Sur place, à emporter, livraison + frais", "MenuRetraitScreen"],
                    ["star", "Avis clients", "Note moyenne & retours après commande", "MenuAvisScreen"],
                    ["tag", "Codes promo", "Réductions sur le lien de commande", "MenuPromosScreen"],
                    ["play", "Vidéo de présentation", "YouTube/TikTok en en-tête du lien", "MenuVitrineScreen"],
                    ["celebration", "Fidélité & parrainage", "Nᵉ commande offerte + parrainage", "MenuFideliteScreen"]
                ]
                delegate: AppCard {
                    id: tuile
                    required property var modelData
                    required property int index
                    objectName: "menuHubTile_" + index
                    Layout.fillWidth: true
                    implicitHeight: 72
                    function ouvrir() {
                        const ecran = tuile.modelData[3]
                        // The promo codes belong to the whole organisation.
                        const proprietes = ecran === "MenuScanScreen" || ecran === "MenuPromosScreen" ? {}
                                         : { espaceId: page.espaceId, espaceNom: page.espaceNom }
                        page.ouvrir(ecran, tuile.modelData[1], proprietes)
                    }
                    // A pane is read as a panel whatever role it is given: the
                    // button a screen reader presses is the area a finger taps.
                    Item {
                        objectName: "menuHubTile_" + tuile.index + "_bouton"
                        anchors.fill: parent
                        Accessible.role: Accessible.Button
                        Accessible.name: tuile.modelData[1]
                        Accessible.onPressAction: tuile.ouvrir()
                        TapHandler { onTapped: tuile.ouvrir() }
                    }
                    RowLayout {
                        anchors { fill: parent; leftMargin: 14; rightMargin: 10 }
                        spacing: 14
                        Rectangle {
                            implicitWidth: 44
                            implicitHeight: 44
                            radius: 12
                            color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.14)
                            AppIcon { anchors.centerIn: parent; name: tuile.modelData[0]; size: 22; color: AppColors.gold }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: tuile.modelData[1]; font: AppTheme.titleMedium; color: AppColors.textPrimary; elide: Text.ElideRight }
                            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: tuile.modelData[2]; font: AppTheme.bodySmall; color: AppColors.textMuted; elide: Text.ElideRight }
                        }
                        AppIcon { name: "chevron_right"; size: 20; color: AppColors.textMuted }
                    }
                }
            }
        }
    }

    // The space's link as a QR code, to copy or send over WhatsApp.
    BottomSheet {
        id: carte
        objectName: "menuCarteSheet"
        property string url: ""
        property string nom: ""
        maxHeightRatio: 1
        function openFor(lienUrl, espaceNom) {
            url = lienUrl
            nom = espaceNom
            open()
        }

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: "Menu — " + carte.nom
            font.family: AppTheme.titleMedium.family
            font.pixelSize: AppTheme.titleMedium.pixelSize
            font.bold: true
            color: AppColors.textPrimary
        }
        Label {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Un seul lien pour tout l'espace. Le client choisit sa table (ou « À emporter ») en commandant."
            font: AppTheme.bodyMedium
            color: AppColors.textMuted
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 214
            height: 214
            radius: 12
            color: "white"
            Image {
                anchors.centerIn: parent
                width: 190
                height: 190
                source: carte.url !== "" ? Documents.qrSource(carte.url) : ""
            }
        }
        RowLayout {
            width: parent.width
            Label {
                objectName: "menuCarteLien"
                Layout.fillWidth: true
                text: carte.url
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppColors.textPrimary
            }
            AppIconButton {
                iconName: "copy"
                toolTip: "Copier"
                onClicked: { Documents.copyText(carte.url); Shell.showSnack("Lien copié", 4000, false) }
            }
        }
        Row {
            width: parent.width
            spacing: 12
            AppButton {
                objectName: "menuCartePartager"
                width: (parent.width - parent.spacing) / 2
                variant: "outlined"
                iconName: "share"
                text: "Partager"
                onClicked: Documents.openUrl(Documents.whatsAppUrl("", "Voici notre menu " + carte.nom
                                                                        + ". Commandez en ligne : " + carte.url), false)
            }
            AppButton {
                objectName: "menuCarteTelecharger"
                width: (parent.width - parent.spacing) / 2
                iconName: "download"
                text: "Télécharger le QR"
                busy: affiche.busy
                onClicked: affiche.make(carte.url, carte.nom, "")
            }
        }

        // The A5 poster of the space's link, with the organisation's logo.
        MenuPosterMaker {
            id: affiche
            onReady: (path) => { if (carte.visible) partageAffiche.openFor(path, "Menu — " + carte.nom) }
            onFailed: (text) => { if (carte.visible) Shell.showSnack("Erreur : " + text, 4000, true) }
        }
        ShareSheet { id: partageAffiche }
    }
}
