pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// Picks a day on a month page, weeks starting on Monday, with French month
// and day names. Days outside `minimumDate`/`maximumDate` cannot be chosen.
// Keyboard: arrows move the day, Page Up/Down the month, Enter accepts,
// Escape cancels.
//
//   DatePickerDialog {
//       id: picker
//       minimumDate: new Date()
//       onAccepted: (date) => booking.day = date
//   }
//   picker.selectedDate = booking.day; picker.open()
//
// `accepted` gives the day at local noon, which lands on the same QDate on
// the C++ side in any time zone.
Popup {
    id: dialog
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    property date selectedDate
    property date minimumDate
    property date maximumDate
    property string cancelText: "Annuler"
    property string okText: "OK"
    readonly property color textColor: AppColors.textPrimary
    readonly property color weekdayColor: AppColors.isDark ? "#9A9AB0" : AppColors.textMuted

    signal accepted(date date)

    function isValidDate(value) { return value instanceof Date && !isNaN(value.getTime()) }

    function accept() {
        if (!grid.isEnabled(grid.selectedDate))
            return
        selectedDate = grid.selectedDate
        accepted(grid.selectedDate)
        close()
    }

    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalScrim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 0

    onAboutToShow: {
        const start = isValidDate(selectedDate) ? selectedDate : new Date()
        grid.selectedDate = start
        // Move onto an allowed day (and its month) when the start is not one.
        grid.selectMoved(start, 0)
        keys.forceActiveFocus()
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
        NumberAnimation { property: "scale"; from: 0.94; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }

    MonthGrid {
        id: grid
        minimumDate: dialog.minimumDate
        maximumDate: dialog.maximumDate
    }

    background: Rectangle {
        color: AppColors.card
        radius: 20
        border.color: AppColors.border
        clip: true
    }

    contentItem: Item {
        id: keys
        implicitWidth: 328
        implicitHeight: layout.implicitHeight
        focus: true

        Keys.onPressed: (event) => {
            const moves = { [Qt.Key_Left]: -1, [Qt.Key_Right]: 1, [Qt.Key_Up]: -7, [Qt.Key_Down]: 7 }
            if (event.key in moves) {
                grid.selectMoved(grid.selectedDate, moves[event.key])
            } else if (event.key === Qt.Key_PageUp) {
                grid.showPrevious()
            } else if (event.key === Qt.Key_PageDown) {
                grid.showNext()
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                dialog.accept()
            } else {
                return
            }
            event.accepted = true
        }

        ColumnLayout {
            id: layout
            width: parent.width
            spacing: 0

            // The chosen day, large, on the accent.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 96
                color: AppColors.gold
                radius: 20
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: parent.radius
                    color: parent.color
                }
                Column {
                    anchors.left: parent.left
                    anchors.leftMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Label {
                        textFormat: Text.PlainText
                        text: Formats.formatDate(grid.selectedDate, "yyyy")
                        font: AppTheme.titleMedium
                        color: "white"
                        opacity: 0.8
                    }
                    Label {
                        objectName: "dateHeadline"
                        textFormat: Text.PlainText
                        text: Formats.formatDate(grid.selectedDate, "EEE d MMM")
                        font: AppTheme.displayMedium
                        color: "white"
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 12
                Layout.bottomMargin: 4
                AppIconButton {
                    objectName: "previousMonth"
                    Accessible.name: "Mois précédent"
                    iconName: "chevron_left"
                    enabled: grid.canShowPrevious
                    onClicked: grid.showPrevious()
                }
                Label {
                    objectName: "monthTitle"
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: grid.title
                    font: AppTheme.titleMedium
                    color: dialog.textColor
                }
                AppIconButton {
                    objectName: "nextMonth"
                    Accessible.name: "Mois suivant"
                    iconName: "chevron_right"
                    enabled: grid.canShowNext
                    onClicked: grid.showNext()
                }
            }

            Grid {
                Layout.alignment: Qt.AlignHCenter
                columns: 7

                Repeater {
                    model: grid.weekdayNames
                    Label {
                        textFormat: Text.PlainText
                        required property string modelData
                        width: 42
                        height: 28
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: modelData
                        font: AppTheme.bodySmall
                        color: dialog.weekdayColor
                    }
                }

                Repeater {
                    model: grid
                    delegate: AbstractButton {
                        id: cell
                        required property date date
                        required property int day
                        required property bool inMonth
                        required property bool today
                        required property bool selected
                        required property string iso
                        required property bool selectable
                        objectName: "day_" + iso
                        Accessible.name: String(day)
                        width: 42
                        height: 42
                        enabled: inMonth && selectable
                        focusPolicy: Qt.NoFocus
                        onClicked: grid.selectedDate = date

                        background: Rectangle {
                            anchors.centerIn: parent
                            width: 36
                            height: 36
                            radius: 18
                            visible: cell.inMonth
                            color: cell.selected ? AppColors.gold : cell.hovered ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.12) : "transparent"
                            border.width: cell.today && !cell.selected ? 1 : 0
                            border.color: AppColors.gold
                        }
                        contentItem: Label {
                            textFormat: Text.PlainText
                            visible: cell.inMonth
                            text: cell.day
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font: AppTheme.bodyLarge
                            color: cell.selected ? "white" : cell.today ? AppColors.gold : dialog.textColor
                            opacity: cell.enabled ? 1 : 0.3
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 4
                Item { Layout.fillWidth: true }
                AppButton {
                    objectName: "cancelButton"
                    implicitWidth: 88
                    variant: "text"
                    text: dialog.cancelText
                    onClicked: dialog.close()
                }
                AppButton {
                    objectName: "okButton"
                    implicitWidth: 88
                    variant: "text"
                    text: dialog.okText
                    onClicked: dialog.accept()
                }
            }
        }
    }
}
