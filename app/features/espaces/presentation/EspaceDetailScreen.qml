pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// One space: header with type, reservations and commune, the photo strip,
// then the Infos, Tarifs, Équipements and Calendrier tabs.
PageScaffold {
    id: page
    objectName: "espaceDetailScreen"
    saving: calendarTab.saving
    property string espaceId: ""
    property string nom: ""
    readonly property var record: detail.hasValue ? detail.value : ({})
    readonly property var view: EspacesUi.detail(record)
    title: detail.hasValue ? view.nom : nom

    ProviderWatcher { id: detail; provider: "espaceDetailProvider"; arg: page.espaceId }
    ProviderWatcher { id: flags; provider: "featuresProvider" }

    // The list may have changed behind this page (visibility, photos...).
    Component.onDestruction: EspacesUi.reloadList()

    BusyIndicator { anchors.centerIn: parent; visible: detail.loading && !detail.hasValue; running: visible }

    ErrorView {
        objectName: "detailError"
        anchors.fill: parent
        visible: detail.hasError && !detail.loading
        title: "Erreur de chargement"
        onRetry: EspacesUi.reloadDetail(page.espaceId)
    }

    // The header and the photo strip lie over the tabs and scroll away
    // under the app bar as the selected tab's content scrolls; the tab bar
    // then stays pinned at the top. Each tab starts its content below them.
    Item {
        id: body
        anchors.fill: parent
        visible: detail.hasValue && !detail.hasError
        clip: true
        // var: the tabs are of different types, each with its own `scrolled`.
        readonly property var currentTab: stack.children[tabs.currentIndex] || null
        readonly property real collapse: Math.max(0, Math.min(headerPart.height,
                                                            currentTab ? currentTab.scrolled : 0))

        StackLayout {
            id: stack
            anchors.fill: parent
            // The calendar ends with its own button: keep it clear of the
            // floating one. (Infos scrolls, and leaves room at its end.)
            anchors.bottomMargin: tabs.currentIndex === 3 && commandeTable.visible ? commandeTable.height + 24 : 0
            currentIndex: tabs.currentIndex
            readonly property real inset: headerPart.height + tabs.height
            EspaceInfosTab { espaceId: page.espaceId; view: page.view; loading: detail.loading; topInset: stack.inset }
            EspaceEntriesTab { espaceId: page.espaceId; kind: "tarifs"; entries: page.view.tarifs; loading: detail.loading; topInset: stack.inset }
            EspaceEntriesTab { espaceId: page.espaceId; kind: "equipements"; entries: page.view.equipements; loading: detail.loading; topInset: stack.inset }
            EspaceCalendarTab { id: calendarTab; espaceId: page.espaceId; topInset: stack.inset }
        }

        Rectangle {
            id: headerPart
            objectName: "detailHeader"
            width: parent.width
            height: headerColumn.implicitHeight
            y: -body.collapse
            color: AppColors.background

            ColumnLayout {
                id: headerColumn
                width: parent.width
                spacing: 0

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        EspaceBadge { label: page.view.typeLabel; tone: AppColors.info }
                        Item { Layout.fillWidth: true }
                        EspaceBadge { label: page.view.reservations; iconName: "calendar"; tone: AppColors.gold }
                    }
                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: page.view.nom; font: AppTheme.displayMedium; color: AppColors.textPrimary; elide: Text.ElideRight }
                    RowLayout {
                        AppIcon { name: "building"; size: 14; color: AppColors.textMuted }
                        Label { textFormat: Text.PlainText; text: page.view.commune; font: AppTheme.bodySmall; color: AppColors.textMuted }
                    }
                }

                // The photo strip: "Ajouter", then the thumbnails in the record's order.
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 90
                    color: AppColors.surface
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 6
                        Rectangle {
                            objectName: "addPhotoTile"
                            Layout.preferredWidth: 70
                            Layout.fillHeight: true
                            radius: 10
                            color: "transparent"
                            border.color: AppColors.border
                            ColumnLayout {
                                anchors.centerIn: parent
                                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "camera"; color: AppColors.gold; size: 22 }
                                Label { textFormat: Text.PlainText; text: "Ajouter"; font.pixelSize: 10; color: AppColors.textMuted }
                            }
                            MouseArea { Accessible.role: Accessible.Button; Accessible.name: "Ajouter une photo"; Accessible.onPressAction: clicked(null); anchors.fill: parent; onClicked: photoAdder.start() }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            visible: page.view.photos.length === 0
                            radius: 10
                            color: "transparent"
                            border.color: AppColors.border
                            RowLayout {
                                anchors.centerIn: parent
                                AppIcon { name: "camera"; color: AppColors.textMuted; size: 18 }
                                Label { textFormat: Text.PlainText; text: "Aucune photo disponible"; color: AppColors.textMuted; font: AppTheme.bodySmall }
                            }
                        }
                        ListView {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            visible: page.view.photos.length > 0
                            orientation: ListView.Horizontal
                            spacing: 6
                            clip: true
                            model: page.view.photos
                            delegate: Item {
                                id: photo
                                required property var modelData
                                required property int index
                                width: 76; height: 74
                                MouseArea { Accessible.role: Accessible.Button; Accessible.name: "Photo " + (photo.index + 1); Accessible.onPressAction: clicked(null); anchors.fill: parent; onClicked: Navigator.push("EspacePhotoViewer", { photos: page.view.photos, index: photo.index }) }
                                Image {
                                    id: thumb
                                    objectName: "photoThumb_" + photo.index
                                    anchors.fill: parent
                                    source: EspacesUi.photoSource(photo.modelData.url || "")
                                    sourceSize.width: 152
                                    sourceSize.height: 148
                                    fillMode: Image.PreserveAspectCrop
                                    asynchronous: true
                                }
                                Rectangle {
                                    objectName: "brokenPhoto_" + photo.index
                                    anchors.fill: parent
                                    visible: thumb.status === Image.Error || thumb.source == ""
                                    color: AppColors.card
                                    AppIcon { anchors.centerIn: parent; name: "image"; size: 24; color: AppColors.textMuted }
                                }
                                RoundedCorners { cornerRadius: 8; backdrop: AppColors.surface }
                                Rectangle {
                                    visible: photo.modelData.estPrincipale === true
                                    anchors { top: parent.top; right: parent.right; margins: 3 }
                                    width: 18; height: 18; radius: 9
                                    color: AppColors.gold
                                    AppIcon { anchors.centerIn: parent; name: "star"; size: 12; color: "black" }
                                }
                            }
                        }
                    }
                }
                // Photos on their way, a wait the back end asked for included.
                Label {
                    objectName: "photoUploadProgress"
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    visible: uploader.progress !== ""
                    text: uploader.progress
                    font: AppTheme.bodySmall
                    color: AppColors.textMuted
                    wrapMode: Text.WordWrap
                }
            }
        }

        TabBar {
            id: tabs
            objectName: "detailTabs"
            width: parent.width
            y: headerPart.y + headerPart.height
            // The selected tab reads in the accent colour, the others muted.
            Material.foreground: AppColors.textMuted
            Repeater {
                model: ["Infos", "Tarifs", "Équipements", "Calendrier"]
                // The labels as written (not in capitals), narrow enough
                // that "Équipements" fits a quarter of a phone's width.
                TabButton {
                    required property string modelData
                    objectName: "tab_" + modelData
                    text: modelData
                    font.capitalization: Font.MixedCase
                    leftPadding: 4
                    rightPadding: 4
                }
            }
        }
    }

    // Table ordering of this space; the Tarifs and Équipements tabs carry
    // their own add buttons in that corner.
    AppButton {
        id: commandeTable
        objectName: "commandeTableButton"
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        visible: detail.hasValue && (tabs.currentIndex === 0 || tabs.currentIndex === 3)
                 && EspacesUi.moduleOn(flags.hasValue ? flags.value : undefined, "commandeTable")
        iconName: "restaurant"
        text: "Commande à table"
        onClicked: Navigator.push("MenuHubScreen", { espaceId: page.espaceId, espaceNom: page.view.nom || "Espace",
                                                     title: "Commande à table" })
    }

    // Adds photos up to the limit of the space's kind, one request each.
    QtObject {
        id: photoAdder
        function start() {
            const limit = page.view.photoLimit
            const count = page.view.photos.length
            if (count >= limit) {
                Shell.showSnackTone(page.view.listing ? "Maximum 12 photos par annonce Zelka."
                                                      : "Maximum 5 photos pour un espace de gestion. La galerie de 12 photos est réservée aux annonces Zelka.",
                                    "warning", 4000)
                return
            }
            picker.pick(limit - count)
        }
    }
    EspacePhotoPicker {
        id: picker
        onPicked: (paths) => uploader.uploadPhotos(page.espaceId, paths)
    }
    EspaceWriter {
        id: uploader
        onPhotosUploaded: (added, snack, warning) => {
            EspacesUi.reloadDetail(page.espaceId)
            Shell.showSnackTone(snack, warning ? "warning" : "success", warning ? 6000 : 4000)
        }
    }
}
