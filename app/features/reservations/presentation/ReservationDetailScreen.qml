pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// One reservation: its reference, client, status and space over seven
// tabs. Infos, Paiements and Badges QR are this page's own; the others are
// titled placeholders until their screens exist. Opened from the list, the
// calendar, the dashboard, notifications and push messages.
PageScaffold {
    id: page
    objectName: "reservationDetailScreen"
    saving: paiementsTab.saving || badgesTab.saving

    property string reservationId: ""
    // The opener's best knowledge, shown until the record has loaded.
    property string reference: "Demande Zelka"
    // The opener hears when the page goes (it then reloads its own list).
    property ReservationPageRequest request: null

    readonly property bool loaded: detail.hasValue && !detail.hasError
    readonly property var record: loaded ? detail.value : ({})
    readonly property var view: ReservationsUi.header(record)

    title: loaded ? "" : reference

    ProviderWatcher { id: detail; provider: "reservationDetailProvider"; arg: page.reservationId }

    Component.onDestruction: if (request) request.closed(false)

    function reload() { ReservationsUi.reloadDetail(reservationId) }

    LoadingState {
        anchors.centerIn: parent
        visible: detail.loading && !detail.hasValue
    }

    ErrorView {
        objectName: "reservationError"
        anchors.fill: parent
        visible: detail.hasError && !detail.loading
        iconName: "error"
        message: detail.error
        onRetry: page.reload()
    }

    // Once loaded, the app bar carries the record's reference over the
    // client's name, the status pill at its end. (Until then it shows the
    // opener's reference as the page title.)
    RowLayout {
        objectName: "reservationTitle"
        parent: page
        visible: page.loaded
        x: page.showBack ? 48 : 16
        width: page.width - x - 16
        height: 56
        z: 2
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 1
            Label {
                objectName: "headerReference"
                Layout.fillWidth: true
                text: page.view.reference
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.bold: true
                color: AppColors.textPrimary
                elide: Text.ElideRight
            }
            Label {
                objectName: "headerClient"
                Layout.fillWidth: true
                text: page.view.client
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: AppColors.textMuted
                elide: Text.ElideRight
            }
        }
        StatutPill {
            objectName: "headerStatut"
            Layout.alignment: Qt.AlignVCenter
            text: page.view.pending ? "À synchroniser" : page.view.statutLabel
            tone: page.view.pending ? "gold" : page.view.statutColor
            iconName: page.view.pending ? "sync" : ""
        }
    }

    ColumnLayout {
        anchors.fill: parent
        visible: page.loaded
        spacing: 0

        Rectangle {
            objectName: "reservationHeader"
            Layout.fillWidth: true
            implicitHeight: headerColumn.implicitHeight + 14
            color: AppColors.surface

            ColumnLayout {
                id: headerColumn
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16; topMargin: 8 }
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    AppIcon { name: "building"; size: 14; color: AppColors.textMuted }
                    Label {
                        objectName: "headerEspace"
                        Layout.fillWidth: true
                        text: page.view.espace
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: AppColors.textMuted
                        elide: Text.ElideRight
                    }
                }
                Rectangle {
                    objectName: "pendingBanner"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    visible: page.view.pending
                    implicitHeight: bannerText.implicitHeight + 16
                    radius: 10
                    color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.12)
                    Label {
                        id: bannerText
                        textFormat: Text.PlainText
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 10 }
                        wrapMode: Text.WordWrap
                        font: AppTheme.bodySmall
                        color: AppColors.gold
                        text: page.view.sent
                              ? "Réservation envoyée : retrouvez-la dans la liste des réservations."
                              : "Réservation en attente de synchronisation : elle sera envoyée au retour du réseau."
                    }
                }
            }
        }

        TabBar {
            id: tabs
            objectName: "reservationTabs"
            Layout.fillWidth: true
            Material.foreground: AppColors.textMuted
            Material.accent: AppColors.gold
            Repeater {
                model: ["Infos", "Paiements", "Badges QR", "Personnel", "Prestataires", "Billetterie", "Rentabilité"]
                TabButton {
                    required property string modelData
                    objectName: "tab_" + modelData
                    text: modelData
                    width: implicitWidth
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    font.capitalization: Font.MixedCase
                    leftPadding: 14
                    rightPadding: 14
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex
            ReservationInfosTab { record: page.record; onReload: page.reload() }
            ReservationPaiementsTab { id: paiementsTab; record: page.record; onReload: page.reload() }
            ReservationBadgesTab { id: badgesTab; reservationId: page.reservationId; record: page.record }
            PersonnelTab { reservationId: page.reservationId; record: page.record }
            PrestatairesTab { reservationId: page.reservationId; record: page.record }
            BilleterieTab { record: page.record }
            RentabiliteTab { record: page.record }
        }
    }
}
