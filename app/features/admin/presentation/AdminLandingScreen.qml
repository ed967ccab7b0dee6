pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// The texts of the public download page, by group; all saved at once. An
// emptied field brings its text back to the default, shown as its hint.
PageScaffold {
    id: page
    objectName: "adminLandingScreen"
    saving: desk.busy
    title: "Page de téléchargement"

    ProviderWatcher { id: landing; provider: "adminLandingProvider" }
    AdminDesk { id: desk }

    // The editors' texts by key, made the first time a key arrives and never
    // replaced by a reload, so what was typed stays.
    property var texts: ({})
    property var keys: []
    function sync(items) {
        let t = texts
        let k = keys.slice()
        for (const item of items) {
            const key = String(item.key)
            if (!(key in t)) {
                t[key] = item.value === undefined || item.value === null ? "" : String(item.value)
                k.push(key)
            }
        }
        texts = t
        keys = k
    }
    Connections {
        target: landing
        function onStateChanged() { if (landing.hasValue) page.sync(landing.value) }
    }
    Component.onCompleted: if (landing.hasValue) sync(landing.value)

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        visible: !landing.hasValue
        spacing: 6
        BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: !landing.hasError; visible: running }
        Label {
            objectName: "landingError"
            textFormat: Text.PlainText
            width: parent.width
            visible: landing.hasError
            horizontalAlignment: Text.AlignHCenter
            text: "Impossible de charger les textes.\n" + landing.error
            color: AppColors.textMuted
            font: AppTheme.bodyMedium
            wrapMode: Text.WordWrap
        }
    }

    Flickable {
        id: flick
        objectName: "landingList"
        anchors.fill: parent
        visible: landing.hasValue
        contentHeight: column.implicitHeight + 96
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 12
            width: flick.width - 2 * x
            spacing: 10

            Rectangle {
                objectName: "landingBanner"
                Layout.fillWidth: true
                implicitHeight: bannerRow.implicitHeight + 24
                radius: 12
                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.12)
                RowLayout {
                    id: bannerRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    AppIcon { name: "info"; size: 18; color: AppColors.gold; Layout.alignment: Qt.AlignTop }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: "Modifie les textes de la page publique de téléchargement. Vide un champ pour revenir au texte par défaut."
                        font: AppTheme.bodyMedium
                        color: AppColors.textPrimary
                        wrapMode: Text.WordWrap
                    }
                }
            }

            Repeater {
                model: landing.hasValue ? AdminRules.grouped(landing.value) : []
                delegate: ColumnLayout {
                    id: group
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        objectName: "landingGroup"
                        textFormat: Text.PlainText
                        Layout.topMargin: 8
                        text: group.modelData.group.toUpperCase()
                        font.pixelSize: 11
                        font.bold: true
                        font.letterSpacing: 1.2
                        color: AppColors.gold
                    }
                    Repeater {
                        model: group.modelData.items
                        delegate: ColumnLayout {
                            id: field
                            required property var modelData
                            readonly property string key: String(modelData.key)
                            readonly property bool multiline: modelData.multiline === true
                            Layout.fillWidth: true
                            spacing: 4
                            Label { textFormat: Text.PlainText; text: field.modelData.label ? String(field.modelData.label) : field.key; font.pixelSize: 12; font.bold: true; color: AppColors.textPrimary }
                            TextArea {
                                objectName: "landingField_" + field.key
                                Layout.fillWidth: true
                                visible: field.multiline
                                wrapMode: TextEdit.Wrap
                                textFormat: TextEdit.PlainText
                                placeholderText: field.modelData.def ? String(field.modelData.def) : ""
                                text: page.texts[field.key] || ""
                                onTextChanged: if (field.multiline) page.texts[field.key] = text
                            }
                            TextField {
                                objectName: "landingLine_" + field.key
                                maximumLength: field.multiline ? 32767 : TextBounds.of("PUT /admin/landing", "content." + field.key)
                                Layout.fillWidth: true
                                visible: !field.multiline
                                placeholderText: field.modelData.def ? String(field.modelData.def) : ""
                                text: page.texts[field.key] || ""
                                onTextChanged: if (!field.multiline) page.texts[field.key] = text
                            }
                        }
                    }
                }
            }
        }
    }

    AppButton {
        objectName: "landingSaveButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        visible: landing.hasValue
        iconName: "download"
        text: desk.busy ? "Enregistrement…" : "Enregistrer"
        busy: desk.busy
        enabled: !desk.busy
        onClicked: {
            let all = {}
            for (const key of page.keys)
                all[key] = page.texts[key] || ""
            desk.saveLanding(all)
        }
    }
}
