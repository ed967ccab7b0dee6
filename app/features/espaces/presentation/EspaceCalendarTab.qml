pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One month of the space: reserved and blocked days, today, and the way to
// block a range of dates with a reason.
Item {
    id: tab
    property string espaceId: ""
    // The month does not scroll the detail's header away: it starts below it.
    property real topInset: 0
    readonly property real scrolled: 0
    property int year: new Date().getFullYear()
    property int month: new Date().getMonth() + 1
    readonly property var pageData: EspacesUi.monthPage(year, month, calendrier.hasValue ? calendrier.value : ({}))

    ProviderWatcher { id: calendrier; provider: "calendrierProvider"; arg: EspacesUi.calendrierKey(tab.espaceId, tab.year, tab.month) }

    function pickRange() {
        rangePicker.minimumDate = new Date()
        rangePicker.maximumDate = new Date(Date.now() + 365 * 86400000)
        rangePicker.open()
    }
    function go(delta) { const m = EspacesUi.shiftMonth(year, month, delta); year = m.year; month = m.month }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        anchors.topMargin: tab.topInset + 16
        // Room for the detail screen's floating button in the bottom corner,
        // which would otherwise sit over "Bloquer des dates".
        anchors.bottomMargin: 80
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: 480
            Layout.alignment: Qt.AlignHCenter
            AppIconButton { objectName: "calendarPrevious"; iconName: "chevron_left"; toolTip: "Mois précédent"; onClicked: tab.go(-1) }
            Label {
                objectName: "calendarTitle"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: tab.pageData.title
                font: AppTheme.titleLarge
                color: AppColors.textPrimary
            }
            AppIconButton { objectName: "calendarNext"; iconName: "chevron_right"; toolTip: "Mois suivant"; onClicked: tab.go(1) }
        }

        // The weekday row and the month scroll when the window is short;
        // the legend and the block button below stay in view.
        Flickable {
            id: monthArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: monthColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ColumnLayout {
                id: monthColumn
                // Square cells as large as fit: six weeks and the weekday row
                // in the height, seven days in the width (at most 480 px).
                readonly property real fittingCell: Math.max(28, (monthArea.height - 24 - 6 * grid.rowSpacing) / 6)
                width: Math.min(monthArea.width, 480, 7 * fittingCell + 6 * grid.columnSpacing)
                x: (monthArea.width - width) / 2
                spacing: 10

                // A Grid, not a GridLayout: the days are made anew with each
                // month, and a layout resized before the next frame (a tab
                // switch, the window) would still lay out the days removed.
                Grid {
                    id: grid
                    readonly property real cell: (monthColumn.width - 6 * columnSpacing) / 7
                    columns: 7
                    columnSpacing: 4
                    rowSpacing: 4
                    Repeater {
                        model: ["L", "M", "M", "J", "V", "S", "D"]
                        Label { textFormat: Text.PlainText; required property string modelData; width: grid.cell; height: 24; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter; text: modelData; color: AppColors.textMuted }
                    }
                    Repeater {
                        model: calendrier.hasValue ? tab.pageData.blanks + tab.pageData.days : 0
                        Rectangle {
                            id: dayBox
                            required property int index
                            readonly property int day: index - tab.pageData.blanks + 1
                            readonly property bool reserved: tab.pageData.reserved.indexOf(day) >= 0
                            readonly property bool blocked: tab.pageData.blocked.indexOf(day) >= 0
                            readonly property bool today: tab.pageData.today === day
                            readonly property color tone: reserved ? AppColors.gold : blocked ? AppColors.error : AppColors.textPrimary
                            objectName: day >= 1 ? "calendarDay_" + day : ""
                            width: grid.cell
                            height: grid.cell
                            radius: 8
                            // Blank cells before day 1 keep their place in the grid.
                            opacity: day >= 1 ? 1 : 0
                            color: reserved || blocked ? Qt.rgba(tone.r, tone.g, tone.b, 0.18) : "transparent"
                            border.width: today ? 1.5 : 0
                            border.color: AppColors.info
                            Label {
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: dayBox.day
                                font.bold: dayBox.reserved || dayBox.blocked || dayBox.today
                                color: dayBox.today ? AppColors.info : dayBox.tone
                            }
                        }
                    }
                }

                BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: calendrier.loading && !calendrier.hasValue; running: visible }
                AppButton {
                    objectName: "calendarRetry"
                    Layout.alignment: Qt.AlignHCenter
                    visible: calendrier.hasError && !calendrier.loading
                    variant: "text"
                    iconName: "refresh"
                    text: "Réessayer"
                    onClicked: EspacesUi.reloadMonth(tab.espaceId, tab.year, tab.month)
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16
            // The names alone: a model holding the colours would be read again
            // at each step of a theme's fade and make the entries anew, under
            // a layout that lays them out at once when resized.
            Repeater {
                model: ["Réservé", "Bloqué", "Aujourd'hui"]
                RowLayout {
                    id: legendEntry
                    required property string modelData
                    required property int index
                    spacing: 6
                    Rectangle { Layout.preferredWidth: 10; Layout.preferredHeight: 10; radius: 5; color: [AppColors.gold, AppColors.error, AppColors.info][legendEntry.index] }
                    Label { textFormat: Text.PlainText; text: legendEntry.modelData; font: AppTheme.bodySmall; color: AppColors.textMuted }
                }
            }
        }
        // Outlined in the error colour: blocking closes days to bookings.
        AppButton {
            objectName: "blockDatesButton"
            Layout.fillWidth: true
            variant: "outlined"
            tone: AppColors.error
            iconName: "lock"
            text: "Bloquer des dates"
            onClicked: tab.pickRange()
        }
    }

    // A range of days: the first tap sets the start, a later tap on the same
    // or a later day the end; a tap before the start starts again. Dark
    // whatever the app's theme, with the accent for the chosen days.
    Popup {
        id: rangePicker
        objectName: "blockRangePicker"
        property date minimumDate
        property date maximumDate
        property var first: null
        property var last: null
        readonly property string firstIso: first ? Qt.formatDate(first, "yyyy-MM-dd") : ""
        readonly property string lastIso: last ? Qt.formatDate(last, "yyyy-MM-dd") : ""
        readonly property color surface: "#1A1A24"
        readonly property color text: "#F5F5F7"
        readonly property color muted: "#8A8A95"
        readonly property color line: "#2A2A35"

        function choose(day, iso) {
            if (!first || last || iso < firstIso) {
                first = day
                last = null
            } else {
                last = day
            }
        }
        function headline(day) { return day ? Formats.formatDate(day, "EEE d MMM") : "—" }

        parent: Overlay.overlay
        modal: true
        Overlay.modal: ModalScrim {}
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        padding: 0
        onAboutToShow: { first = null; last = null; rangeGrid.showMonthOf(new Date()) }

        MonthGrid { id: rangeGrid; minimumDate: rangePicker.minimumDate; maximumDate: rangePicker.maximumDate }

        background: Rectangle { color: rangePicker.surface; radius: 20; border.color: rangePicker.line }

        contentItem: ColumnLayout {
            spacing: 0
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 84
                color: AppColors.gold
                radius: 20
                Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: parent.radius; color: parent.color }
                Label {
                    objectName: "blockRangeHeadline"
                    textFormat: Text.PlainText
                    anchors.left: parent.left
                    anchors.leftMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    text: rangePicker.headline(rangePicker.first) + "  –  " + rangePicker.headline(rangePicker.last || rangePicker.first)
                    font: AppTheme.titleLarge
                    color: "white"
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 12
                Layout.bottomMargin: 4
                AppIconButton { iconName: "chevron_left"; toolTip: "Mois précédent"; iconColor: rangePicker.text; enabled: rangeGrid.canShowPrevious; onClicked: rangeGrid.showPrevious() }
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: rangeGrid.title; font: AppTheme.titleMedium; color: rangePicker.text }
                AppIconButton { objectName: "blockRangeNext"; iconName: "chevron_right"; toolTip: "Mois suivant"; iconColor: rangePicker.text; enabled: rangeGrid.canShowNext; onClicked: rangeGrid.showNext() }
            }
            Grid {
                Layout.alignment: Qt.AlignHCenter
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                columns: 7
                Repeater {
                    model: rangeGrid.weekdayNames
                    Label { textFormat: Text.PlainText; required property string modelData; width: 42; height: 28; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter; text: modelData; font: AppTheme.bodySmall; color: rangePicker.muted }
                }
                Repeater {
                    model: rangeGrid
                    delegate: AbstractButton {
                        id: dayCell
                        required property date date
                        required property int day
                        required property bool inMonth
                        required property bool today
                        required property string iso
                        required property bool selectable
                        readonly property bool end: iso === rangePicker.firstIso || iso === rangePicker.lastIso
                        readonly property bool inside: rangePicker.lastIso !== "" && iso > rangePicker.firstIso && iso < rangePicker.lastIso
                        Accessible.name: String(day)
                        // Named only in its own month: the neighbours' days repeat it.
                        objectName: inMonth ? "rangeDay_" + iso : ""
                        width: 42
                        height: 42
                        enabled: inMonth && selectable
                        focusPolicy: Qt.NoFocus
                        onClicked: rangePicker.choose(date, iso)
                        background: Rectangle {
                            anchors.centerIn: parent
                            width: dayCell.inside ? parent.width : 36
                            height: 36
                            radius: dayCell.inside ? 0 : 18
                            visible: dayCell.inMonth
                            color: dayCell.end ? AppColors.gold
                                               : dayCell.inside ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.25)
                                                                : dayCell.hovered ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.12) : "transparent"
                            border.width: dayCell.today && !dayCell.end ? 1 : 0
                            border.color: AppColors.gold
                        }
                        contentItem: Label {
                            textFormat: Text.PlainText
                            visible: dayCell.inMonth
                            text: dayCell.day
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font: AppTheme.bodyLarge
                            color: dayCell.end ? "white" : dayCell.today ? AppColors.gold : rangePicker.text
                            opacity: dayCell.enabled ? 1 : 0.3
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 4
                Item { Layout.fillWidth: true }
                AppButton { objectName: "blockRangeCancel"; implicitWidth: 88; variant: "text"; text: "Annuler"; onClicked: rangePicker.close() }
                AppButton {
                    objectName: "blockRangeOk"
                    implicitWidth: 88
                    variant: "text"
                    text: "OK"
                    enabled: rangePicker.first !== null
                    onClicked: {
                        const first = rangePicker.first
                        const last = rangePicker.last || rangePicker.first
                        rangePicker.close()
                        motif.text = ""
                        reason.firstDay = first
                        reason.lastDay = last
                        writer.ouvrir()
                        reason.open()
                    }
                }
            }
        }
    }

    // "Motif du blocage": only "Bloquer" blocks; "Annuler", Escape or a tap
    // outside send nothing.
    ConfirmDialog {
        id: reason
        property date firstDay
        property date lastDay
        objectName: "blockReasonDialog"
        title: "Motif du blocage"
        destructive: true
        confirmText: "Bloquer"
        confirmObjectName: "blockConfirm"
        cancelObjectName: "blockCancel"
        onOpened: motif.input.forceActiveFocus()
        onAnswered: (yes) => {
            if (yes)
                writer.blockDates(tab.espaceId, firstDay, lastDay, motif.text)
        }
        AppTextField {
            id: motif
            objectName: "blockMotif"
            limite: TextBounds.of("POST /vovad/espaces/{id}/blocages", "motif")
            Layout.fillWidth: true
            placeholderText: "Ex: Maintenance, Événement privé..."
        }
    }

    // Days being blocked: the page is not left meanwhile.
    readonly property bool saving: writer.busy

    EspaceWriter {
        id: writer
        onSaved: EspacesUi.reloadMonth(tab.espaceId, tab.year, tab.month)
        onFailed: (text) => Shell.showSnack("Erreur : " + text, 4000, true)
    }
}
