pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The Infos tab: marketplace visibility (listings) or the management
// notice, then the place, the money terms and the description.
Flickable {
    id: tab
    property string espaceId: ""
    property var view: ({})
    // The detail is loading again: ends the pull's spinner when it is in.
    property bool loading: false
    // The detail's header lies over the top of the tab; `scrolled` tells it
    // how far the content has moved up.
    property real topInset: 0
    readonly property real scrolled: contentY
    onLoadingChanged: if (!loading) pull.refreshing = false

    // Room below the last card for the floating "Commande à table".
    contentHeight: topInset + column.implicitHeight + 96
    clip: true

    EspaceWriter {
        id: writer
        property bool asked: false
        onSaved: {
            EspacesUi.reloadDetail(tab.espaceId)
            Shell.showSnackTone(asked ? "Visible sur Zelka" : "Retiré de Zelka", asked ? "success" : "muted", 3000)
        }
        onFailed: (text) => Shell.showSnack("Erreur : " + text, 4000, true)
    }

    PullToRefresh {
        id: pull
        objectName: "infosPull"
        parent: tab
        anchors.fill: parent
        anchors.topMargin: tab.topInset
        flickable: tab
        onRefresh: EspacesUi.reloadDetail(tab.espaceId)
    }

    ColumnLayout {
        id: column
        x: Responsive.hPad(tab.width)
        y: tab.topInset + 16
        width: tab.width - 2 * x
        spacing: 14

        AppCard {
            Layout.fillWidth: true
            visible: tab.view.listing === true
            RowLayout {
                id: visibility
                width: parent.width
                spacing: 12
                AppIcon { name: "search"; size: 24; color: tab.view.online ? AppColors.gold : AppColors.textMuted }
                ColumnLayout {
                    Layout.fillWidth: true
                    Label { textFormat: Text.PlainText; text: tab.view.online ? "Annonce en ligne sur Zelka" : "Annonce hors ligne"; font.bold: true; color: AppColors.textPrimary }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        font: AppTheme.bodySmall
                        color: AppColors.textMuted
                        text: tab.view.online
                              ? "Cet espace apparaît dans le catalogue public de Zelka — les visiteurs peuvent le découvrir et demander une réservation."
                              : "L'annonce n'apparaît pas sur Zelka. Activez pour la publier (au moins une photo, une description et une formule avec un prix)."
                    }
                }
                Switch {
                    id: toggle
                    objectName: "visibilitySwitch"
                    Accessible.name: tab.view.online ? "Annonce en ligne sur Zelka" : "Annonce hors ligne"
                    // Shows the record, never its own guess: the reload moves it.
                    checked: tab.view.online === true
                    enabled: !writer.busy
                    // Drawn here: the style's handle relies on a shadow effect
                    // that some renderers leave out.
                    indicator: Rectangle {
                        implicitWidth: 44
                        implicitHeight: 24
                        x: toggle.leftPadding
                        y: (toggle.height - height) / 2
                        radius: height / 2
                        opacity: toggle.enabled ? 1 : 0.5
                        color: toggle.checked ? AppColors.gold : AppColors.border
                        Behavior on color { ColorAnimation { duration: 120 } }
                        Rectangle {
                            width: 18; height: 18; radius: 9
                            y: 3
                            x: toggle.checked ? parent.width - width - 3 : 3
                            color: "white"
                            Behavior on x { NumberAnimation { duration: 120 } }
                        }
                    }
                    onToggled: {
                        const wanted = checked
                        checked = Qt.binding(() => tab.view.online === true)
                        writer.asked = wanted
                        writer.setVisibility(tab.espaceId, wanted)
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            visible: tab.view.listing !== true
            implicitHeight: notice.implicitHeight + 32
            radius: 14
            color: Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.10)
            border.color: Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.3)
            RowLayout {
                id: notice
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
                spacing: 12
                AppIcon { Layout.alignment: Qt.AlignTop; name: "lock"; color: AppColors.info; size: 22 }
                ColumnLayout {
                    Layout.fillWidth: true
                    Label { textFormat: Text.PlainText; text: "Espace de gestion interne"; font.bold: true; color: AppColors.textPrimary }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        font: AppTheme.bodySmall
                        color: AppColors.textMuted
                        text: "Il reste dans l’application (caisse, réservations, calendrier) et n’est pas publié sur Zelka. Pour paraître sur le site, créez une annonce Zelka depuis « Mes espaces »."
                    }
                }
            }
        }

        // The cards are made anew at each reload: a Column holds them, not
        // the layout, which when resized before the next frame (a tab
        // switch, the window) would still lay out the cards removed.
        Column {
            id: cards
            Layout.fillWidth: true
            spacing: column.spacing
            Repeater {
                model: [tab.view.placeRows || [], tab.view.moneyRows || [],
                        tab.view.hasDescription ? [{ icon: "document", label: "Description", value: tab.view.description }] : []]
                delegate: AppCard {
                    id: group
                    required property var modelData
                    width: cards.width
                    visible: modelData.length > 0
                    padding: 0
                    topPadding: 6
                    bottomPadding: 6
                    ColumnLayout {
                        id: rows
                        width: parent.width
                        spacing: 0
                        Repeater {
                            model: group.modelData
                            delegate: ColumnLayout {
                                id: line
                                required property var modelData
                                required property int index
                                Layout.fillWidth: true
                                spacing: 0
                                Rectangle { Layout.fillWidth: true; Layout.leftMargin: 52; implicitHeight: 1; color: AppColors.border; visible: line.index > 0 }
                                RowLayout {
                                    Layout.fillWidth: true
                                    Layout.margins: 10
                                    Layout.leftMargin: 16
                                    spacing: 16
                                    AppIcon { name: line.modelData.icon; color: AppColors.textMuted; size: 20 }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Label { textFormat: Text.PlainText; text: line.modelData.label; font: AppTheme.bodySmall; color: AppColors.textMuted }
                                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: line.modelData.value; wrapMode: Text.WordWrap; font: AppTheme.bodyLarge; color: AppColors.textPrimary }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
