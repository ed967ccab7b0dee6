import QtQuick
import QtQuick.Controls
import Zelka.App

// A field of the event-day sheets. With `timePicker` it takes no typing: a
// tap opens the time picker, set to the current time, and the chosen time
// fills it as "HH:mm"; cancelling leaves it as it was.
AppTextField {
    id: field
    property bool timePicker: false

    readOnly: timePicker
    placeholderText: timePicker ? "HH:mm" : ""

    MouseArea {
        anchors.fill: parent
        visible: field.timePicker
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            const now = new Date()
            picker.hour = now.getHours()
            picker.minute = now.getMinutes()
            picker.open()
        }
    }

    TimePickerDialog {
        id: picker
        objectName: field.objectName + "Picker"
        cancelText: "Annuler"
        okText: "OK"
        onAccepted: (hour, minute) => field.text = EventDayUi.hhmm(hour, minute)
    }
}
