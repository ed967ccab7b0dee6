import QtQuick
import Zelka.App

// A field of the event-day sheets. With `timePicker` it holds a planned
// time: typed ("08:30") like any text, or chosen on the clock at its end,
// which opens the time picker set to the current time; cancelling the
// picker leaves the field as it was. A time that does not read as one is
// refused under the field when the sheet is submitted.
AppTextField {
    id: field
    property bool timePicker: false

    placeholderText: timePicker ? "HH:mm" : ""
    validator: timePicker ? (t => EventDayUi.timeProblem(t)) : null
    input.validator: timePicker ? timeKeys : null
    input.rightPadding: timePicker ? 48 : 14

    RegularExpressionValidator { id: timeKeys; regularExpression: /[0-9]{0,2}([:hH][0-9]{0,2})?/ }

    AppIconButton {
        objectName: field.objectName + "Clock"
        parent: field.input
        visible: field.timePicker
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        iconName: "clock"
        iconSize: 18
        toolTip: "Choisir l'heure"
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
        onAccepted: (hour, minute) => {
            field.text = EventDayUi.hhmm(hour, minute)
            field.errorText = ""
            field.noteTypedInput()
        }
    }
}
