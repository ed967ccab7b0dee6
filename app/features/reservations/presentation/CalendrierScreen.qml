pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Calendrier partagé": every reservation of the organisation on a month
// (or two weeks), up to three dots a day, the selected day's reservations
// below; chips narrow it to one space. Cancelled ones never show.
PageScaffold {
    id: page
    objectName: "calendrierScreen"
    title: "Calendrier partagé"

    ProviderWatcher { id: reservations; provider: "reservationsProvider"; arg: undefined }
    ProviderWatcher { id: espaces; provider: "espacesProvider" }

    ReservationCalendar {
        id: calendar
        records: reservations.hasValue && !reservations.hasError ? reservations.value : []
    }
    ReservationPageRequest {
        id: detailRequest
        onClosed: ReservationsUi.reloadList("all")
    }

    Row {
        parent: page
        x: page.width - width - 12
        y: 8
        z: 2
        spacing: 4
        AppIconButton {
            objectName: "calendarLinkButton"
            iconName: "link_add"
            iconColor: AppColors.gold
            toolTip: "Lien de réservation"
            onClicked: Navigator.push("BookingLinkScreen")
        }
        AppIconButton {
            objectName: "calendarTodayButton"
            iconName: "calendar_check"
            iconColor: AppColors.gold
            toolTip: "Aujourd'hui"
            onClicked: calendar.today()
        }
    }

    component SpaceChip: AbstractButton {
        id: chip
        property bool selected: false
        Accessible.name: text
        implicitHeight: 32
        implicitWidth: chipLabel.implicitWidth + 24
        background: Rectangle {
            radius: height / 2
            color: chip.selected ? AppColors.gold : AppColors.surface
            border.color: chip.selected ? AppColors.gold : AppColors.border
        }
        contentItem: Label {
            id: chipLabel
            textFormat: Text.PlainText
            text: chip.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 13
            font.bold: chip.selected
            color: chip.selected ? AppColors.background : AppColors.textMuted
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: reservations.loading && !reservations.hasValue
        running: visible
        Material.accent: AppColors.gold
    }

    ErrorView {
        objectName: "calendarError"
        anchors.fill: parent
        visible: reservations.hasError && !reservations.loading
        iconName: "wifi_off"
        title: "Erreur de chargement"
        onRetry: ReservationsUi.reloadList("all")
    }

    ColumnLayout {
        anchors.fill: parent
        visible: reservations.hasValue && !reservations.hasError
        spacing: 0

        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: 46
            contentWidth: strip.implicitWidth + 32
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: strip
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                SpaceChip {
                    objectName: "espace_all"
                    text: "Tous les espaces"
                    selected: calendar.espaceId === ""
                    onClicked: calendar.espaceId = ""
                }
                Repeater {
                    model: espaces.hasValue && !espaces.hasError ? espaces.value : []
                    delegate: SpaceChip {
                        required property var modelData
                        objectName: "espace_" + modelData.id
                        text: modelData.nom || "—"
                        selected: calendar.espaceId !== "" && calendar.espaceId === modelData.id
                        onClicked: calendar.espaceId = modelData.id
                    }
                }
            }
        }

        ColumnLayout {
            id: month
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                AppIconButton {
                    objectName: "calendarPrevious"
                    Accessible.name: "Mois précédent"
                    iconName: "chevron_left"
                    enabled: calendar.canPrevious
                    onClicked: calendar.previous()
                }
                Label {
                    objectName: "calendarTitle"
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: calendar.title
                    font: AppTheme.titleMedium
                    color: AppColors.textPrimary
                }
                AppButton {
                    objectName: "calendarFormat"
                    variant: "outlined"
                    implicitHeight: 32
                    implicitWidth: 80
                    text: calendar.formatLabel
                    font.pixelSize: 12
                    onClicked: calendar.toggleFormat()
                }
                AppIconButton {
                    objectName: "calendarNext"
                    Accessible.name: "Mois suivant"
                    iconName: "chevron_right"
                    enabled: calendar.canNext
                    onClicked: calendar.next()
                }
            }

            // A Grid, not a GridLayout: the cells are made anew with each page
            // and each day picked, and a layout resized before the next frame
            // (the window) would still lay out the cells removed.
            Grid {
                id: grid
                Layout.fillWidth: true
                columns: 7
                columnSpacing: 2
                rowSpacing: 2
                readonly property real cell: (month.width - 6 * columnSpacing) / 7

                Repeater {
                    model: calendar.weekdayNames
                    Label {
                        textFormat: Text.PlainText
                        required property string modelData
                        width: grid.cell
                        height: 22
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: modelData
                        font: AppTheme.bodySmall
                        color: AppColors.textMuted
                    }
                }
                Repeater {
                    model: calendar.cells
                    delegate: Item {
                        id: dayCell
                        required property var modelData
                        objectName: modelData.shown ? "calendarDay_" + modelData.day : ""
                        width: grid.cell
                        height: Math.min(grid.cell, 46)
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 2
                            width: Math.min(parent.width, parent.height) - 14
                            height: width
                            radius: width / 2
                            visible: dayCell.modelData.shown && (dayCell.modelData.selected || dayCell.modelData.today)
                            color: dayCell.modelData.selected ? AppColors.gold
                                                              : Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.25)
                            Label {
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: dayCell.modelData.day
                                font.pixelSize: 13
                                font.bold: dayCell.modelData.selected
                                color: dayCell.modelData.selected ? AppColors.background : AppColors.textPrimary
                            }
                        }
                        Label {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 2 + ((Math.min(parent.width, parent.height) - 14) - height) / 2
                            visible: dayCell.modelData.shown && !dayCell.modelData.selected && !dayCell.modelData.today
                            text: dayCell.modelData.day
                            font.pixelSize: 13
                            color: AppColors.textPrimary
                        }
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 4
                            spacing: 1
                            visible: dayCell.modelData.shown
                            Repeater {
                                model: dayCell.modelData.dots
                                Rectangle {
                                    required property string modelData
                                    width: 6
                                    height: 6
                                    radius: 3
                                    color: AppColors[modelData] || AppColors.textMuted
                                }
                            }
                        }
                        MouseArea {
                            Accessible.role: Accessible.Button
                            Accessible.name: String(dayCell.modelData.day)
                            Accessible.onPressAction: clicked(null)
                            anchors.fill: parent
                            enabled: dayCell.modelData.shown
                            onClicked: calendar.selectDay(dayCell.modelData.date)
                        }
                    }
                }
            }
            // A sideways swipe changes the page, an upward or downward one the format.
            DragHandler {
                target: null
                onActiveChanged: {
                    if (active)
                        return
                    const dx = centroid.position.x - centroid.pressPosition.x
                    const dy = centroid.position.y - centroid.pressPosition.y
                    if (Math.abs(dx) > 60 && Math.abs(dx) > Math.abs(dy))
                        dx < 0 ? calendar.next() : calendar.previous()
                    else if (Math.abs(dy) > 60)
                        calendar.toggleFormat()
                }
            }
        }

        Rectangle { Layout.fillWidth: true; Layout.topMargin: 6; implicitHeight: 1; color: AppColors.border }

        RowLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: 760
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 10
            Layout.bottomMargin: 6
            Label {
                objectName: "dayTitle"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: calendar.dayTitle
                font: AppTheme.titleMedium
                color: AppColors.textPrimary
                elide: Text.ElideRight
            }
            Label {
                objectName: "dayCount"
                textFormat: Text.PlainText
                text: calendar.dayCount
                font: AppTheme.bodySmall
                color: AppColors.textMuted
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "dayEmpty"
                anchors.centerIn: parent
                visible: calendar.dayCards.length === 0
                spacing: 8
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "calendar_check"
                    size: 44
                    color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.6)
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: "Espace libre ce jour"
                    color: AppColors.textMuted
                }
            }

            ListView {
                id: dayList
                objectName: "dayList"
                anchors.fill: parent
                visible: calendar.dayCards.length > 0
                model: calendar.dayCards
                spacing: 10
                bottomMargin: 16
                clip: true
                delegate: Item {
                    id: entry
                    required property var modelData
                    required property int index
                    width: dayList.width
                    implicitHeight: vovadCard.implicitHeight
                    Rectangle {
                        id: vovadCard
                        objectName: "dayCard_" + entry.index
                        readonly property color tone: AppColors[entry.modelData.statutColor] || AppColors.textMuted
                        width: Math.min(parent.width - 32, 760)
                        anchors.horizontalCenter: parent.horizontalCenter
                        implicitHeight: cardRow.implicitHeight + 24
                        radius: 12
                        color: AppColors.card
                        border.color: AppColors.border
                        clip: true
                        Rectangle { width: 3; height: parent.height; color: vovadCard.tone }
                        MouseArea {
                            Accessible.role: Accessible.Button
                            Accessible.name: entry.modelData.title
                            Accessible.onPressAction: clicked(null)
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: Navigator.push("ReservationDetailScreen",
                                                      { reservationId: entry.modelData.id, reference: entry.modelData.reference,
                                                        request: detailRequest })
                        }
                        RowLayout {
                            id: cardRow
                            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 15; rightMargin: 12 }
                            spacing: 10
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: entry.modelData.title; font.pixelSize: 14; font.bold: true; color: AppColors.textPrimary; elide: Text.ElideRight; maximumLineCount: 1 }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 6
                                    AppIcon { name: "building"; size: 13; color: AppColors.textMuted }
                                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: entry.modelData.espace; font: AppTheme.bodySmall; color: AppColors.textMuted; elide: Text.ElideRight; maximumLineCount: 1 }
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 6
                                    AppIcon { name: "person"; size: 13; color: AppColors.textMuted }
                                    Label { textFormat: Text.PlainText; text: entry.modelData.client; font: AppTheme.bodySmall; color: AppColors.textMuted; elide: Text.ElideRight; Layout.maximumWidth: 160 }
                                    AppIcon { visible: entry.modelData.time !== ""; Layout.leftMargin: 6; name: "clock"; size: 13; color: AppColors.textMuted }
                                    Label { textFormat: Text.PlainText; visible: entry.modelData.time !== ""; text: entry.modelData.time; font: AppTheme.bodySmall; color: AppColors.textMuted }
                                    Item { Layout.fillWidth: true }
                                }
                            }
                            StatutPill { text: entry.modelData.statutLabel; tone: entry.modelData.statutColor }
                        }
                    }
                }
            }
        }
    }
}
