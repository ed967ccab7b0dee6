pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Corriger l'envoi": the fields of a refused write that may be corrected,
// those the back end named first and marked, then "Envoyer" sends it
// again. What does not read (a figure) is said under its field and nothing
// is sent.
BottomSheet {
    id: sheet
    objectName: "refusedWriteSheet"
    required property RefusedWritesModel model
    property int index: -1
    property string label: ""
    property var fields: []
    property var problems: ({})

    title: "Corriger l'envoi"
    primaryText: "Envoyer"
    primaryBusy: model.busy
    resizable: true
    minHeightRatio: 0.6

    function openFor(newIndex, newLabel) {
        index = newIndex
        label = newLabel
        problems = {}
        fields = model.fieldsOf(newIndex)
        open()
    }
    function send() {
        const values = {}
        for (let i = 0; i < editors.count; ++i) {
            const field = editors.itemAt(i)
            values[field.key] = field.text
        }
        problems = model.correct(index, values)
        if (Object.keys(problems).length === 0)
            close()
    }
    onPrimaryClicked: send()

    Label {
        textFormat: Text.PlainText
        width: parent.width
        wrapMode: Text.WordWrap
        text: sheet.label
        font: AppTheme.titleMedium
        color: AppColors.textPrimary
    }
    Repeater {
        id: editors
        model: sheet.fields
        delegate: AppTextField {
            id: field
            required property var modelData
            required property int index
            readonly property string key: modelData.key
            objectName: "refusedField_" + modelData.key
            width: parent ? parent.width : 0
            label: modelData.label
            text: modelData.value
            helperText: modelData.named ? "Signalé par le serveur" : ""
            errorText: sheet.problems[modelData.key] || ""
            inputMethodHints: modelData.numeric ? Qt.ImhDigitsOnly : Qt.ImhNone
        }
    }
}
