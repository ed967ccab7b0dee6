pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Mon activité": the organisation's trades, which switch the app's
// functions on the back end.
PageScaffold {
    id: page
    objectName: "monActiviteScreen"
    saving: activite.saving
    title: "Mon activité"

    MonActiviteModel {
        id: activite
        // Closes only a page of its own on the stack (not the wide layout's pane).
        onSaved: if (page.StackView.view) page.back()
    }

    LoadingState {
        objectName: "sectorsLoading"
        anchors.fill: parent
        visible: activite.loading
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !activite.loading
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 24
            width: flick.width - 2 * x
            spacing: 12

            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Quels sont vos métiers ?"
                font: AppTheme.titleLarge
                color: AppColors.textPrimary
                wrapMode: Text.WordWrap
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                text: "Cochez un ou plusieurs secteurs. Les fonctions de l'application s'activent aussitôt, sans réinstaller."
                font: AppTheme.bodyMedium
                color: AppColors.textMuted
                wrapMode: Text.WordWrap
            }
            Repeater {
                model: activite.cards
                SectorCard {
                    required property var modelData
                    objectName: "sector_" + modelData.key
                    Layout.fillWidth: true
                    sector: modelData
                    onToggle: activite.toggle(modelData.key)
                }
            }
            Label {
                objectName: "sectorsError"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: activite.error !== ""
                text: activite.error
                font: AppTheme.bodyMedium
                color: AppColors.error
                wrapMode: Text.WordWrap
            }
            AppButton {
                objectName: "saveSectorsButton"
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: 52
                text: "Enregistrer"
                busy: activite.saving
                onClicked: activite.save()
            }
        }
    }
}
