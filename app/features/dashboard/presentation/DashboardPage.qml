import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The dashboard itself, top to bottom: what needs attention now, the four
// figures, the shortcuts and the upcoming reservations. The top bar leaves
// with the page and comes back as soon as the user scrolls up.
Item {
    id: page
    objectName: "dashboardPage"
    property DashboardModel dash

    ResponsiveBody {
        anchors.fill: parent
        maxWidth: Responsive.dashboardMaxWidth

        Item {
            id: frame
            readonly property real pad: width < 600 ? 16 : 24
            clip: true

            PullToRefresh {
                anchors.fill: parent
                // The figures redraw when they arrive; the spinner need not wait.
                onRefresh: {
                    page.dash.refresh()
                    refreshing = false
                }

                Flickable {
                    id: flick
                    objectName: "dashboardFlick"
                    anchors.fill: parent
                    flickableDirection: Flickable.VerticalFlick
                    topMargin: topBar.height
                    contentHeight: column.implicitHeight + 32
                    ScrollBar.vertical: ScrollBar {}

                    // How far the top bar is pushed up: it follows each scroll
                    // step and is back in full at the top of the page.
                    property real barShift: 0
                    property real lastY: 0
                    onContentYChanged: {
                        const y = contentY + topMargin
                        barShift = y <= 0 ? 0 : Math.max(0, Math.min(topBar.height, barShift + y - lastY))
                        lastY = y
                    }

                    ColumnLayout {
                        id: column
                        x: frame.pad
                        width: flick.width - 2 * frame.pad
                        spacing: 16

                        PremiersPasCard {
                            Layout.fillWidth: true
                            visible: page.dash.premiersPas
                            dash: page.dash
                        }
                        Loader {
                            Layout.fillWidth: true
                            // The hour is read when the page is built, not watched.
                            active: page.dash.evening
                            visible: active && item && item.shown
                            sourceComponent: BilanDuSoirCard {}
                        }
                        TodoCard {
                            Layout.fillWidth: true
                            visible: page.dash.toConfirm + page.dash.pendingOrders > 0
                            dash: page.dash
                        }
                        GridLayout {
                            Layout.fillWidth: true
                            columns: 2
                            columnSpacing: 12
                            rowSpacing: 12
                            // As many cards as figures, each reading its own:
                            // new values then leave the cards in place. Made
                            // anew under this layout, a layout resized before
                            // the next frame would still lay out those removed.
                            Repeater {
                                model: page.dash.figures.length
                                DashboardFigureCard {
                                    required property int index
                                    Layout.fillWidth: true
                                    Layout.fillHeight: true
                                    Layout.preferredWidth: 1
                                    figure: page.dash.figures[index]
                                }
                            }
                        }

                        SectionTitle {
                            Layout.topMargin: 4
                            text: "Vos raccourcis"
                            color: AppColors.textPrimary
                        }
                        // The rows are made anew when the list changes: a Column holds them,
                        // not the layout, which when resized before the next frame (a switch
                        // of destination, the window) would still lay out the rows removed.
                        Column {
                            id: shortcutList
                            Layout.fillWidth: true
                            visible: shortcutListRepeater.count > 0
                            spacing: column.spacing
                            Repeater {
                                id: shortcutListRepeater
                                model: page.dash.shortcuts
                                DashboardShortcut {
                                    required property var modelData
                                    width: shortcutList.width
                                    shortcut: modelData
                                    count: modelData.id === "caisse" ? page.dash.ventesDuJour : 0
                                    onClicked: page.dash.openShortcut(modelData.id)
                                }
                            }
                        }

                        RowLayout {
                            Layout.topMargin: 4
                            spacing: 8
                            SectionTitle {
                                text: "Prochaines réservations"
                                color: AppColors.textPrimary
                            }
                            DashboardPill {
                                visible: page.dash.prochaines.length > 0
                                text: page.dash.prochaines.length
                            }
                        }
                        // The rows are made anew when the list changes: a Column holds them,
                        // not the layout, which when resized before the next frame (a switch
                        // of destination, the window) would still lay out the rows removed.
                        Column {
                            id: upcomingList
                            Layout.fillWidth: true
                            visible: upcomingListRepeater.count > 0
                            spacing: column.spacing
                            Repeater {
                                id: upcomingListRepeater
                                model: page.dash.prochaines
                                UpcomingReservationCard {
                                    required property var modelData
                                    required property int index
                                    objectName: "upcomingReservation_" + index
                                    width: upcomingList.width
                                    reservation: modelData
                                    onTapped: Navigator.push("ReservationDetailScreen",
                                                             { reservationId: modelData.id, reference: modelData.reference })
                                }
                            }
                        }
                        ColumnLayout {
                            objectName: "noUpcoming"
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            visible: page.dash.prochaines.length === 0
                            spacing: 8
                            AppIcon {
                                Layout.alignment: Qt.AlignHCenter
                                name: "calendar"
                                size: 40
                                color: AppColors.textMuted
                            }
                            Label {
                                textFormat: Text.PlainText
                                Layout.alignment: Qt.AlignHCenter
                                text: "Aucune réservation à venir"
                                color: AppColors.textMuted
                                font: AppTheme.bodyMedium
                            }
                        }
                    }
                }
            }

            DashboardTopBar {
                id: topBar
                x: frame.pad - 4
                width: frame.width - 2 * frame.pad + 8
                y: -flick.barShift
                dash: page.dash
            }
        }
    }
}
