pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Date occupée constatée": the space, the day (today at first) and a note.
BottomSheet {
    id: sheet
    objectName: "occupationSheet"
    property var espaces: []
    property date day: new Date()
    property bool busy: false
    signal save(string espaceId, date day, string note)

    title: "Date occupée constatée"
    primaryText: "Enregistrer"
    primaryBusy: busy

    function openWith(list) {
        espaces = list
        espace.currentIndex = 0
        const now = new Date()
        day = new Date(now.getFullYear(), now.getMonth(), now.getDate(), 12)
        note.text = ""
        open()
    }

    onPrimaryClicked: if (espace.currentIndex >= 0) save(String(espaces[espace.currentIndex].id), day, note.text)

    Label { textFormat: Text.PlainText; text: "Espace"; color: AppColors.textMuted; font: AppTheme.bodySmall }
    AppComboBox {
        id: espace
        objectName: "occupationEspace"
        width: parent.width
        model: sheet.espaces
        textRole: "nom"
        valueRole: "id"
    }
    AppButton {
        objectName: "occupationDay"
        width: parent.width
        variant: "outlined"
        iconName: "calendar"
        text: Qt.formatDate(sheet.day, "dd/MM/yyyy")
        onClicked: {
            const now = new Date()
            picker.minimumDate = new Date(now.getTime() - 365 * 86400000)
            picker.maximumDate = new Date(now.getTime() + 365 * 86400000)
            picker.selectedDate = sheet.day
            picker.open()
        }
    }
    AppTextField { id: note; objectName: "occupationNote"; width: parent.width; label: "Note (optionnel)"
                   limite: TextBounds.of("POST /vovad/booking-links/occupations", "note") }

    DatePickerDialog {
        id: picker
        onAccepted: (date) => sheet.day = date
    }
}
