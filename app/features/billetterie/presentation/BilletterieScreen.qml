pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Billetterie": the organisation's online ticketing events, their figures,
// their public sale link to share, and the sheet that creates one.
PageScaffold {
    id: page
    objectName: "billetterieScreen"
    title: "Billetterie"

    ProviderWatcher {
        id: events
        provider: "billetterieEventsProvider"
    }
    readonly property bool firstLoad: events.loading && !events.hasValue
    readonly property var list: events.hasValue && !events.hasError ? events.value : []

    TextShareSheet { id: shareSheet }
    BilletterieCreateSheet { id: createSheet }

    Item {
        anchors.fill: parent

        BusyIndicator {
            anchors.centerIn: parent
            visible: page.firstLoad
            running: visible
            Material.accent: AppColors.gold
        }

        ColumnLayout {
            objectName: "billetterieError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, 480)
            visible: events.hasError && !events.loading
            spacing: 8
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Erreur : " + events.error
                color: AppColors.error
            }
            AppButton {
                objectName: "billetterieRetry"
                Layout.alignment: Qt.AlignHCenter
                variant: "text"
                text: "Réessayer"
                onClicked: events.refresh()
            }
        }

        ColumnLayout {
            objectName: "billetterieEmpty"
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, 480)
            visible: events.hasValue && !events.hasError && page.list.length === 0
            spacing: 12
            AppIcon { Layout.alignment: Qt.AlignHCenter; name: "ticket"; size: 64; color: AppColors.gold }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Vendez vos tickets en ligne"
                font: AppTheme.titleLarge
                color: AppColors.textPrimary
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Créez un événement, partagez le lien (WhatsApp, TikTok, bio) et vos clients achètent leur ticket avec QR code."
                color: AppColors.textMuted
            }
            AppButton {
                objectName: "billetterieEmptyCreate"
                Layout.alignment: Qt.AlignHCenter
                iconName: "add"
                text: "Créer un événement"
                onClicked: createSheet.openNew()
            }
        }

        ListView {
            id: listView
            objectName: "billetterieList"
            anchors.fill: parent
            visible: page.list.length > 0
            model: page.list
            spacing: 12
            topMargin: 12
            // Room for the floating button below the last card.
            bottomMargin: 90
            clip: true
            ScrollBar.vertical: ScrollBar {}
            onDragEnded: if (atYBeginning && verticalOvershoot < -60) events.refresh()
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                width: listView.width
                implicitHeight: card.implicitHeight
                BilletterieEventCard {
                    id: card
                    objectName: "billetterieCard_" + row.index
                    width: Math.min(parent.width - 2 * Responsive.hPad(listView.width), 760)
                    anchors.horizontalCenter: parent.horizontalCenter
                    view: BilletterieUi.carte(row.modelData)
                    onShare: shareSheet.openFor(card.view.partage)
                    onDetails: Navigator.push("BilletterieVovadScreen", { eventId: card.view.id })
                }
            }
        }

        AppButton {
            objectName: "billetterieNew"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 20
            iconName: "add"
            text: "Nouvel événement"
            onClicked: createSheet.openNew()
        }
    }
}
