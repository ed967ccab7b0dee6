pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Réservations": the organisation's reservations by status, creations
// still waiting in the offline queue on top; each opens its detail. The
// app bar leads to the booking links, the shared calendar and the form.
PageScaffold {
    id: page
    objectName: "reservationsScreen"
    title: "Réservations"
    // A main destination has no way back; pushed from the dashboard, it has.

    property string filter: "all"

    ProviderWatcher {
        id: reservations
        provider: "reservationsProvider"
        arg: ReservationsUi.filterArg(page.filter)
    }

    // This list's own lines to the pages it opens.
    ReservationPageRequest {
        id: formRequest
        onClosed: (created) => { if (created) ReservationsUi.reloadList(page.filter) }
    }
    ReservationPageRequest {
        id: detailRequest
        onClosed: ReservationsUi.reloadList(page.filter)
    }

    function openForm() { Navigator.push("ReservationFormScreen", { request: formRequest }) }
    function openDetail(record) {
        if (record._refusee === true) {
            Navigator.push("RefusedWritesScreen")
            return
        }
        if (record._pending === true) {
            Shell.showSnack("Réservation en attente de synchronisation — détail disponible une fois envoyée.")
            return
        }
        Navigator.push("ReservationDetailScreen", { reservationId: record.id, reference: record.reference || "—",
                                                    request: detailRequest })
    }

    Row {
        parent: page
        x: page.width - width - 12
        y: 8
        z: 2
        spacing: 4
        AppIconButton {
            objectName: "reservationsLinksButton"
            iconName: "link"
            iconColor: AppColors.gold
            toolTip: "Lien de réservation"
            onClicked: Navigator.push("BookingLinkScreen")
        }
        AppIconButton {
            objectName: "reservationsCalendarButton"
            iconName: "calendar"
            iconColor: AppColors.gold
            toolTip: "Calendrier"
            onClicked: Navigator.push("CalendrierScreen")
        }
        AppIconButton {
            objectName: "reservationsAddButton"
            iconName: "add"
            iconColor: AppColors.gold
            toolTip: "Nouvelle réservation"
            // The empty list's own button reads "Nouvelle réservation".
            Accessible.name: "Ajouter une réservation"
            onClicked: page.openForm()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: 54
            contentWidth: chips.implicitWidth + 32
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: chips
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Repeater {
                    model: ReservationsUi.filters()
                    delegate: AbstractButton {
                        id: chip
                        required property var modelData
                        readonly property bool selected: page.filter === modelData.key
                        objectName: "filter_" + modelData.key
                        Accessible.name: modelData.label
                        implicitHeight: 34
                        implicitWidth: label.implicitWidth + 28
                        onClicked: page.filter = modelData.key
                        background: Rectangle {
                            radius: height / 2
                            color: chip.selected ? AppColors.gold : AppColors.surface
                            border.color: chip.selected ? AppColors.gold : AppColors.border
                        }
                        contentItem: Label {
                            id: label
                            textFormat: Text.PlainText
                            text: chip.modelData.label
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 13
                            font.bold: chip.selected
                            color: chip.selected ? AppColors.background : AppColors.textMuted
                        }
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: reservations.loading && !reservations.hasValue
                running: visible
                Material.accent: AppColors.gold
            }

            ErrorView {
                objectName: "reservationsError"
                anchors.fill: parent
                visible: reservations.hasError && !reservations.loading
                iconName: "wifi_off"
                title: "Erreur de chargement"
                onRetry: ReservationsUi.reloadList(page.filter)
            }

            ListView {
                id: list
                objectName: "reservationsList"
                anchors.fill: parent
                visible: reservations.hasValue && !reservations.hasError && count > 0
                model: reservations.hasValue && !reservations.hasError ? reservations.value : []
                spacing: 12
                topMargin: 4
                bottomMargin: 100
                clip: true
                onDragEnded: if (atYBeginning && verticalOvershoot < -60) ReservationsUi.reloadList(page.filter)
                delegate: Item {
                    id: entry
                    required property var modelData
                    required property int index
                    width: list.width
                    implicitHeight: card.implicitHeight
                    ReservationCard {
                        id: card
                        objectName: "reservationCard_" + entry.index
                        width: Math.min(parent.width - 32, 760)
                        anchors.horizontalCenter: parent.horizontalCenter
                        record: entry.modelData
                        onTapped: page.openDetail(entry.modelData)
                    }
                }
            }

            ColumnLayout {
                objectName: "reservationsEmpty"
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 420)
                visible: reservations.hasValue && !reservations.hasError && list.count === 0
                spacing: 12
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 80; Layout.preferredHeight: 80; radius: 20
                    color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.14)
                    AppIcon { anchors.centerIn: parent; name: "calendar_check"; color: AppColors.gold; size: 38 }
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: "Aucune réservation"
                    font.pixelSize: 18
                    font.bold: true
                    color: AppColors.textPrimary
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "Créez votre première réservation pour commencer à gérer vos événements."
                    font.pixelSize: 13
                    color: AppColors.textMuted
                }
                AppButton {
                    objectName: "emptyCreateButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 52
                    iconName: "add"
                    text: "Nouvelle réservation"
                    onClicked: page.openForm()
                }
            }

            AppButton {
                objectName: "newReservationButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 20
                visible: list.visible
                iconName: "add"
                text: "Nouvelle réservation"
                onClicked: page.openForm()
            }
        }
    }
}
