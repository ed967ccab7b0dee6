import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One month of the space: reserved and blocked days, today, and the way to
// block a range of dates with a reason.
Item {
    id: tab
    property string espaceId: ""
    property int year: new Date().getFullYear()
    property int month: new Date().getMonth() + 1
    property date firstDay
    readonly property var pageData: EspacesUi.monthPage(year, month, calendrier.hasValue ? calendrier.value : ({}))

    ProviderWatcher { id: calendrier; provider: "calendrierProvider"; arg: EspacesUi.calendrierKey(tab.espaceId, tab.year, tab.month) }

    function pickRange() {
        startPicker.minimumDate = new Date()
        startPicker.maximumDate = new Date(Date.now() + 365 * 86400000)
        startPicker.open()
    }
    function go(delta) { const m = EspacesUi.shiftMonth(year, month, delta); year = m.year; month = m.month }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            AppIconButton { objectName: "previousMonth"; iconName: "chevron_left"; onClicked: tab.go(-1) }
            Label { Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: tab.pageData.title; font: AppTheme.titleLarge; color: AppColors.textPrimary }
            AppIconButton { objectName: "nextMonth"; iconName: "chevron_right"; onClicked: tab.go(1) }
        }

        GridLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: 480
            Layout.alignment: Qt.AlignHCenter
            columns: 7
            columnSpacing: 4
            rowSpacing: 4
            Repeater {
                model: ["L", "M", "M", "J", "V", "S", "D"]
                Label { required property string modelData; Layout.fillWidth: true; Layout.preferredWidth: 1; horizontalAlignment: Text.AlignHCenter; text: modelData; color: AppColors.textMuted }
            }
            Repeater {
                model: calendrier.hasValue ? tab.pageData.blanks + tab.pageData.days : 0
                Rectangle {
                    required property int index
                    readonly property int day: index - tab.pageData.blanks + 1
                    readonly property bool reserved: tab.pageData.reserved.indexOf(day) >= 0
                    readonly property bool blocked: tab.pageData.blocked.indexOf(day) >= 0
                    readonly property bool today: tab.pageData.today === day
                    readonly property color tone: reserved ? AppColors.gold : blocked ? AppColors.error : AppColors.textPrimary
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 36
                    radius: 8
                    visible: day >= 1
                    color: reserved || blocked ? Qt.rgba(tone.r, tone.g, tone.b, 0.18) : "transparent"
                    border.width: today ? 1.5 : 0
                    border.color: AppColors.info
                    Label {
                        anchors.centerIn: parent
                        text: day
                        font.bold: reserved || blocked || today
                        color: today ? AppColors.info : tone
                    }
                }
            }
        }

        BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: calendrier.loading && !calendrier.hasValue; running: visible }
        AppButton {
            Layout.alignment: Qt.AlignHCenter
            visible: calendrier.hasError && !calendrier.loading
            variant: "text"
            iconName: "refresh"
            text: "Réessayer"
            onClicked: EspacesUi.reloadMonth(tab.espaceId, tab.year, tab.month)
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16
            Repeater {
                model: [[AppColors.gold, "Réservé"], [AppColors.error, "Bloqué"], [AppColors.info, "Aujourd'hui"]]
                RowLayout {
                    required property var modelData
                    Rectangle { Layout.preferredWidth: 10; Layout.preferredHeight: 10; radius: 5; color: modelData[0] }
                    Label { text: modelData[1]; font: AppTheme.bodySmall; color: AppColors.textMuted }
                }
            }
        }
        // Outlined in the error colour: blocking closes days to bookings.
        Button {
            id: blockButton
            objectName: "blockDatesButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            flat: true
            font: AppTheme.titleMedium
            onClicked: tab.pickRange()
            background: Rectangle {
                radius: 12
                color: blockButton.down ? Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.16)
                                        : blockButton.hovered ? Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.08)
                                                              : "transparent"
                border.width: 1.5
                border.color: AppColors.error
            }
            contentItem: Item {
                implicitHeight: blockRow.implicitHeight
                Row {
                    id: blockRow
                    anchors.centerIn: parent
                    spacing: 8
                    AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "lock"; size: 18; color: AppColors.error }
                    Label { anchors.verticalCenter: parent.verticalCenter; text: "Bloquer des dates"; font: blockButton.font; color: AppColors.error }
                }
            }
        }
    }

    DatePickerDialog {
        id: startPicker
        onAccepted: (date) => { tab.firstDay = date; endPicker.minimumDate = date; endPicker.maximumDate = startPicker.maximumDate; endPicker.selectedDate = date; endPicker.open() }
    }
    DatePickerDialog {
        id: endPicker
        onAccepted: (date) => { motif.text = ""; reason.lastDay = date; reason.open() }
    }

    Dialog {
        id: reason
        property date lastDay
        objectName: "blockReasonDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "Motif du blocage"
        width: Math.min(parent ? parent.width - 40 : 360, 400)
        onOpened: motif.forceActiveFocus()
        TextField { id: motif; objectName: "blockMotif"; width: parent.width; placeholderText: "Ex: Maintenance, Événement privé..." }
        footer: RowLayout {
            AppButton { variant: "text"; text: "Annuler"; onClicked: reason.reject() }
            AppButton { objectName: "blockConfirm"; variant: "danger"; text: "Bloquer"; onClicked: reason.accept() }
        }
        onAccepted: writer.blockDates(tab.espaceId, tab.firstDay, lastDay, motif.text)
    }

    EspaceWriter {
        id: writer
        onSaved: EspacesUi.reloadMonth(tab.espaceId, tab.year, tab.month)
        onFailed: (text) => Shell.showSnack("Erreur : " + text, 4000, true)
    }
}
