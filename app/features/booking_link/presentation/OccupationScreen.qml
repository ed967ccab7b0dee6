import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Contrôle d'occupation": the days a space was really used, each checked
// by the back end against the reservations; a day without one stands out.
PageScaffold {
    id: page
    objectName: "occupationScreen"
    title: "Contrôle d'occupation"

    readonly property var answer: occupations.hasValue ? occupations.value : ({})
    readonly property var banner: BookingLinkUi.occupationBanner(answer)
    readonly property var rows: answer.occupations || []

    ProviderWatcher { id: occupations; provider: "occupationsProvider" }
    OccupationEditor {
        id: editor
        onReady: (espaces) => { editor.ouvrir(); sheet.openWith(espaces) }
        onNoSpaces: Shell.showSnack("Aucun espace.", 3000, false)
        onSaved: sheet.close()
        onFailed: (text) => Shell.showSnack("Erreur : " + text, 4000, false)
    }

    Item {
        anchors.fill: parent

        BusyIndicator {
            anchors.centerIn: parent
            visible: occupations.loading && !occupations.hasValue
            running: visible
            Material.accent: AppColors.gold
        }

        Label {
            objectName: "occupationsError"
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, 480)
            visible: occupations.hasError && !occupations.loading
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Erreur : " + occupations.error
            color: AppColors.error
        }

        ListView {
            id: list
            objectName: "occupationsList"
            anchors.fill: parent
            visible: occupations.hasValue && !occupations.hasError
            model: page.rows
            spacing: 10
            topMargin: 12
            bottomMargin: 100
            clip: true
            onDragEnded: if (atYBeginning && verticalOvershoot < -60) occupations.refresh()
            HeldAtStart { flickable: list }
            header: ColumnLayout {
                width: Math.min(list.width - 2 * Responsive.hPad(list.width), 760)
                x: (list.width - width) / 2
                spacing: 10
                Rectangle {
                    id: bannerBox
                    readonly property color tone: page.banner.ok ? AppColors.success : AppColors.error
                    objectName: "occupationBanner"
                    Layout.fillWidth: true
                    implicitHeight: bannerRow.implicitHeight + 24
                    radius: 12
                    color: Qt.rgba(tone.r, tone.g, tone.b, 0.1)
                    border.color: tone
                    RowLayout {
                        id: bannerRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 10
                        AppIcon { name: page.banner.ok ? "check" : "warning"; size: 20; color: bannerBox.tone }
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: page.banner.text; wrapMode: Text.WordWrap; color: bannerBox.tone; font.bold: true }
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: "Notez ici les dates où l'espace a servi. Le système vérifie qu'une réservation existe."
                    color: AppColors.textMuted
                    font: AppTheme.bodySmall
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    visible: page.rows.length === 0
                    horizontalAlignment: Text.AlignHCenter
                    text: "Aucune date enregistrée."
                    color: AppColors.textMuted
                }
                Item { implicitHeight: 2 }
            }
            delegate: Item {
                id: occupation
                required property var modelData
                required property int index
                readonly property var tile: BookingLinkUi.occupationTile(modelData)
                width: list.width
                implicitHeight: card.implicitHeight
                AppCard {
                    id: card
                    objectName: "occupation_" + occupation.index
                    width: Math.min(parent.width - 2 * Responsive.hPad(list.width), 760)
                    anchors.horizontalCenter: parent.horizontalCenter
                    borderColor: occupation.tile.anomalie ? Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.4) : AppColors.border
                    RowLayout {
                        width: parent.width
                        spacing: 12
                        // A check in a ring for a covered day, a warning otherwise.
                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 26
                            implicitHeight: 26
                            radius: 13
                            color: "transparent"
                            border.width: occupation.tile.anomalie ? 0 : 2
                            border.color: AppColors.success
                            AppIcon {
                                anchors.centerIn: parent
                                name: occupation.tile.anomalie ? "warning" : "check"
                                size: occupation.tile.anomalie ? 26 : 16
                                color: occupation.tile.anomalie ? AppColors.error : AppColors.success
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: occupation.tile.title; font.bold: true; elide: Text.ElideRight; color: AppColors.textPrimary }
                            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: occupation.tile.verdict; color: occupation.tile.anomalie ? AppColors.error : AppColors.success; font: AppTheme.bodyMedium }
                            Label { textFormat: Text.PlainText; Layout.fillWidth: true; visible: occupation.tile.note !== ""; text: occupation.tile.note; wrapMode: Text.WordWrap; color: AppColors.textMuted; font: AppTheme.bodySmall }
                        }
                        AppIconButton {
                            objectName: "removeOccupation_" + occupation.index
                            iconName: "close"
                            iconColor: AppColors.textMuted
                            toolTip: "Retirer"
                            Accessible.name: "Retirer, " + occupation.tile.title
                            onClicked: editor.remove(occupation.tile.id)
                        }
                    }
                }
            }
        }

        AppButton {
            objectName: "addOccupationButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 20
            iconName: "add"
            text: "Date occupée"
            onClicked: editor.prepare()
        }
    }

    OccupationSheet {
        id: sheet
        busy: editor.busy
        onSave: (espaceId, day, note) => editor.add(espaceId, day, note)
    }
}
