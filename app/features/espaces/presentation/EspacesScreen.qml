pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Mes espaces": the spaces of one channel at a time (management spaces or
// marketplace listings), each opening its detail; creation of either kind.
PageScaffold {
    id: page
    objectName: "espacesScreen"
    title: "Mes espaces"
    showBack: false

    property string canal: "app"
    readonly property var records: espaces.hasValue ? espaces.value : []

    ProviderWatcher { id: espaces; provider: "espacesProvider" }
    // Another destination or a pushed page over it, and back: the counts
    // (bookings made on another screen or device) are read again.
    BackInView { shown: page.visible; onCameBack: EspacesUi.reloadList() }

    Connections {
        target: EspacesUi
        function onCreated(canal) { page.canal = canal }
    }

    function create(canal) {
        Navigator.push(canal === "zelka" ? "AnnonceZelkaFormScreen" : "EspaceFormScreen",
                       { title: canal === "zelka" ? "Nouvelle annonce Zelka" : "Nouvel espace de gestion" })
    }
    // Counts once the list is in; a reload keeps the last list (and its
    // counts) on screen until the new one arrives, a failure drops both.
    function segmentLabel(label, canal) {
        return espaces.hasValue ? label + " (" + EspacesUi.countOf(records, canal) + ")" : label
    }

    Row {
        parent: page
        x: page.width - width - 12
        y: 8
        z: 2
        spacing: 4
        AppIconButton {
            objectName: "createButton"
            iconName: "add"
            iconColor: AppColors.gold
            toolTip: "Créer"
            onClicked: chooser.open()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: 760
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: Responsive.hPad(page.width) > 20 ? 16 : 12
            spacing: 8
            Repeater {
                model: [["app", "Gestion", "clipboard"], ["zelka", "Annonces Zelka", "search"]]
                delegate: Rectangle {
                    id: segment
                    required property var modelData
                    readonly property bool selected: page.canal === modelData[0]
                    objectName: "canal_" + modelData[0]
                    Layout.fillWidth: true
                    implicitHeight: 44
                    radius: 12
                    color: selected ? AppColors.gold : "transparent"
                    border.color: selected ? AppColors.gold : AppColors.border
                    Behavior on color { ColorAnimation { duration: 160 } }
                    RowLayout {
                        anchors.centerIn: parent
                        spacing: 6
                        AppIcon { name: segment.modelData[2]; size: 16; color: segment.selected ? "white" : AppColors.textMuted }
                        Label {
                            textFormat: Text.PlainText
                            text: page.segmentLabel(segment.modelData[1], segment.modelData[0])
                            font: AppTheme.titleMedium
                            color: segment.selected ? "white" : AppColors.textMuted
                        }
                    }
                    MouseArea { Accessible.role: Accessible.Button; Accessible.name: segment.modelData[1]; Accessible.onPressAction: clicked(null); anchors.fill: parent; onClicked: page.canal = segment.modelData[0] }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: espaces.loading && !espaces.hasValue
                running: visible
            }

            ErrorView {
                objectName: "espacesError"
                anchors.fill: parent
                visible: espaces.hasError && !espaces.loading
                title: "Erreur de chargement"
                onRetry: EspacesUi.reloadList()
            }

            ListView {
                id: list
                objectName: "espacesList"
                anchors.fill: parent
                visible: espaces.hasValue && !espaces.hasError && count > 0
                model: espaces.hasValue ? EspacesUi.ofCanal(page.records, page.canal) : []
                spacing: 12
                topMargin: 4
                bottomMargin: 24
                clip: true
                onDragEnded: if (atYBeginning && verticalOvershoot < -60) EspacesUi.reloadList()
                delegate: Item {
                    id: entry
                    required property var modelData
                    required property int index
                    width: list.width
                    implicitHeight: card.implicitHeight
                    EspaceCard {
                        id: card
                        objectName: "espaceCard_" + entry.index
                        width: Math.min(parent.width - 2 * Responsive.hPad(list.width), 760)
                        anchors.horizontalCenter: parent.horizontalCenter
                        record: entry.modelData
                        onTapped: Navigator.push("EspaceDetailScreen",
                                                 { espaceId: card.view.id, nom: card.view.nom, title: card.view.nom })
                    }
                }
            }

            ColumnLayout {
                objectName: "espacesEmpty"
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 420)
                visible: espaces.hasValue && !espaces.hasError && list.count === 0
                spacing: 12
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 72; Layout.preferredHeight: 72; radius: 20
                    color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.14)
                    AppIcon { anchors.centerIn: parent; name: page.canal === "zelka" ? "search" : "building_add"; color: AppColors.gold; size: 34 }
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: page.canal === "zelka" ? "Aucune annonce Zelka" : "Aucun espace de gestion"
                    font: AppTheme.titleLarge
                    color: AppColors.textPrimary
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: page.canal === "zelka"
                          ? "Publiez votre espace sur zelka avec une galerie de 12 photos, vos formules et vos prix : les clients le découvrent et réservent en ligne."
                          : "Un espace de gestion reste dans l’application : caisse, réservations, calendrier et équipements, sans publication sur Zelka."
                    font: AppTheme.bodyMedium
                    color: AppColors.textMuted
                }
                AppButton {
                    objectName: "emptyCreateButton"
                    Layout.fillWidth: true
                    iconName: "add"
                    text: page.canal === "zelka" ? "Créer une annonce Zelka" : "Créer un espace de gestion"
                    onClicked: page.create(page.canal)
                }
            }
        }
    }

    BottomSheet {
        id: chooser
        objectName: "creationChooser"
        title: "Que voulez-vous créer ?"
        Repeater {
            model: [["app", "Espace de gestion", "clipboard", "Reste dans l’application : caisse, réservations, calendrier, équipements. Jamais publié sur Zelka."],
                    ["zelka", "Annonce Zelka", "search", "Publiée sur zelka : galerie de 12 photos, description, formules et prix, équipements. Les clients réservent en ligne."]]
            delegate: ItemDelegate {
                id: choice
                required property var modelData
                readonly property color tone: modelData[0] === "zelka" ? AppColors.gold : AppColors.info
                objectName: "choice_" + modelData[0]
                Accessible.name: modelData[1]
                width: parent ? parent.width : 0
                onClicked: { chooser.close(); page.create(choice.modelData[0]) }
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        Layout.preferredWidth: 44; Layout.preferredHeight: 44; radius: 12
                        color: Qt.rgba(choice.tone.r, choice.tone.g, choice.tone.b, 0.14)
                        AppIcon { anchors.centerIn: parent; name: choice.modelData[2]; color: choice.tone; size: 22 }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Label { textFormat: Text.PlainText; text: choice.modelData[1]; font.bold: true; color: AppColors.textPrimary }
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: choice.modelData[3]; wrapMode: Text.WordWrap; font: AppTheme.bodySmall; color: AppColors.textMuted }
                    }
                    AppIcon { name: "chevron_right"; color: AppColors.textMuted; size: 18 }
                }
            }
        }
    }
}
