import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Mode Terrain": the technician's working page. Today's counts and
// incidents, and three actions: scan a guest's badge, report an incident,
// record equipment going out. Everything stays on this device.
PageScaffold {
    id: page
    objectName: "terrainScreen"
    title: "Mode Terrain"

    readonly property color red: "#EF4444"
    readonly property color blue: "#3B82F6"

    TerrainModel { id: terrain; objectName: "terrainModel" }

    Loader {
        id: scannerLoader
        active: false
        sourceComponent: BadgeScannerModal { onClosed: scannerLoader.active = false }
        onLoaded: item.open()
    }
    Loader {
        id: incidentLoader
        active: false
        sourceComponent: IncidentSheet {
            types: terrain.types
            onSaved: (type, description, photoPath, equipement, cout) =>
                     terrain.addIncident(type, description, photoPath, equipement, cout)
            onClosed: incidentLoader.active = false
        }
        onLoaded: item.open()
    }
    Loader {
        id: sortieLoader
        active: false
        sourceComponent: SortieSheet {
            onSaved: (equipement, quantite, notes) => terrain.addSortie(equipement, quantite, notes)
            onClosed: sortieLoader.active = false
        }
        onLoaded: item.open()
    }
    ConfirmDialog {
        id: confirmDelete
        objectName: "incidentDeleteDialog"
        property string incidentId: ""
        destructive: true
        confirmText: "Supprimer"
        onAnswered: (yes) => { if (yes) terrain.deleteIncident(incidentId) }
    }

    PullToRefresh {
        anchors.fill: parent
        flickable: flick
        onRefresh: terrain.refresh()

        Flickable {
            id: flick
            objectName: "terrainList"
            anchors.fill: parent
            contentHeight: body.implicitHeight + 16 + 32
            // Always pullable, even when short.
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: body
                readonly property real pad: Responsive.hPad(flick.width)
                x: pad
                y: 16
                width: flick.width - 2 * pad
                spacing: 16

                Label {
                    objectName: "terrainDate"
                    textFormat: Text.PlainText
                    text: terrain.dateLabel
                    font: AppTheme.bodyMedium
                    color: AppColors.textMuted
                }

                TerrainBigButton {
                    objectName: "badgeButton"
                    Layout.fillWidth: true
                    iconName: "qr_scanner"
                    title: "Scanner un badge"
                    subtitle: "Valider l'accès d'un invité"
                    onClicked: scannerLoader.active = true
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    TerrainActionButton {
                        objectName: "incidentButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        iconName: "warning"
                        tint: page.red
                        text: "Signaler\nincident"
                        onClicked: incidentLoader.active = true
                    }
                    TerrainActionButton {
                        objectName: "sortieButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        iconName: "package"
                        tint: page.blue
                        text: "Sortie\nmatériel"
                        onClicked: sortieLoader.active = true
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    TerrainStatCard {
                        objectName: "incidentCounter"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        value: terrain.incidentCount
                        caption: "Incidents\naujourd'hui"
                        tone: terrain.incidentCount > 0 ? page.red : AppColors.success
                    }
                    TerrainStatCard {
                        objectName: "sortieCounter"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        value: terrain.sortieCount
                        caption: "Sorties\nmatériel"
                        tone: page.blue
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: "Incidents du jour"
                        font: AppTheme.titleMedium
                        color: AppColors.gold
                    }
                    Label {
                        objectName: "incidentTally"
                        textFormat: Text.PlainText
                        visible: terrain.incidentCount > 0
                        text: terrain.incidentCount + " signalé(s)"
                        font: AppTheme.bodySmall
                        color: AppColors.textMuted
                    }
                }

                // The cards are made anew when the list changes: a Column holds them,
                // not the layout, which when resized before the next frame (a switch
                // of destination, the window) would still lay out the cards removed.
                Column {
                    id: incidentList
                    Layout.fillWidth: true
                    visible: incidentListRepeater.count > 0
                    spacing: body.spacing
                    Repeater {
                        id: incidentListRepeater
                        model: terrain.todayIncidents
                        delegate: IncidentCard {
                            required property var modelData
                            required property int index
                            objectName: "incidentCard_" + index
                            width: incidentList.width
                            incident: modelData
                            onDeleteRequested: (incidentId) => {
                                confirmDelete.incidentId = incidentId
                                confirmDelete.openWith("Supprimer cet incident ?", "")
                            }
                        }
                    }
                }

                Column {
                    objectName: "incidentsEmpty"
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    visible: terrain.incidentCount === 0
                    spacing: 8
                    AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "check"; size: 40; color: AppColors.success }
                    Label {
                        textFormat: Text.PlainText
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "Aucun incident aujourd'hui"
                        font: AppTheme.bodyLarge
                        color: AppColors.textMuted
                    }
                }
            }
        }
    }
}
