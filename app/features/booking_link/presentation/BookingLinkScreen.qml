pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Liens de réservation": the organisation's public booking links, with the
// way to occupation control and, when advance payment is on, to deposits.
PageScaffold {
    id: page
    objectName: "bookingLinkScreen"
    title: "Liens de réservation"

    readonly property bool depositsOn: BookingLinkUi.moduleOn(flags.hasValue ? flags.value : undefined,
                                                               "encaissementAvance")

    ProviderWatcher { id: links; provider: "bookingLinksProvider" }
    ProviderWatcher { id: flags; provider: "featuresProvider" }
    BookingLinkShareSheet { id: shareSheet }
    BookingLinkActions {
        id: actions
        onFailed: (text) => Shell.showSnack("Erreur : " + text, 4000, true)
    }

    // This list's own line to the form it opens.
    BookingLinkFormRequest {
        id: formRequest
        onClosed: BookingLinkUi.reloadLinks()
        onLinkCreated: (record) => { actions.announce(record); page.share(record) }
    }

    function openForm() { Navigator.push("BookingLinkFormScreen", { request: formRequest }) }
    function share(record) { shareSheet.openFor(record) }
    function askDisable(id) { pendingId = id; confirm.openWith("Désactiver ce lien ?", "Le lien ne fonctionnera plus pour les clients.") }
    property string pendingId: ""

    Row {
        parent: page
        x: page.width - width - 12
        y: 8
        z: 2
        spacing: 4
        AppIconButton {
            objectName: "occupationButton"
            iconName: "calendar_check"
            iconColor: AppColors.textPrimary
            toolTip: "Contrôle d'occupation"
            onClicked: Navigator.push("OccupationScreen")
        }
        AppIconButton {
            objectName: "depositsButton"
            visible: page.depositsOn
            iconName: "wallet"
            iconColor: AppColors.textPrimary
            toolTip: "Séquestres d'acompte"
            onClicked: Navigator.push("DepositsScreen")
        }
    }

    Item {
        anchors.fill: parent

        BusyIndicator {
            anchors.centerIn: parent
            visible: links.loading && !links.hasValue
            running: visible
            Material.accent: AppColors.gold
        }

        ErrorView {
            objectName: "linksError"
            anchors.fill: parent
            visible: links.hasError && !links.loading
            title: BookingLinkUi.loadErrorTitle(links.error)
            onRetry: links.refresh()
        }

        ListView {
            id: list
            objectName: "linksList"
            anchors.fill: parent
            visible: links.hasValue && !links.hasError && count > 0
            model: links.hasValue ? links.value : []
            spacing: 12
            topMargin: 12
            bottomMargin: 100
            clip: true
            onDragEnded: if (atYBeginning && verticalOvershoot < -60) links.refresh()
            delegate: Item {
                id: link
                required property var modelData
                required property int index
                width: list.width
                implicitHeight: card.implicitHeight
                BookingLinkCard {
                    id: card
                    objectName: "linkCard_" + link.index
                    width: Math.min(parent.width - 2 * Responsive.hPad(list.width), 760)
                    anchors.horizontalCenter: parent.horizontalCenter
                    view: BookingLinkUi.linkCard(link.modelData)
                    onShareClicked: page.share(link.modelData)
                    onDisableClicked: page.askDisable(card.view.id)
                }
            }
        }

        ColumnLayout {
            objectName: "linksEmpty"
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, 420)
            visible: links.hasValue && !links.hasError && list.count === 0
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 72; Layout.preferredHeight: 72; radius: 20
                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.14)
                AppIcon { anchors.centerIn: parent; name: "link"; color: AppColors.gold; size: 34 }
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Aucun lien de réservation"
                font: AppTheme.titleLarge
                color: AppColors.textPrimary
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Générez un lien, envoyez-le par WhatsApp : vos clients réservent en ligne et la demande arrive dans vos réservations."
                font: AppTheme.bodyMedium
                color: AppColors.textMuted
            }
            AppButton {
                objectName: "emptyCreateButton"
                Layout.fillWidth: true
                iconName: "link"
                text: "Créer un lien"
                onClicked: page.openForm()
            }
        }

        AppButton {
            objectName: "newLinkButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 20
            iconName: "link"
            text: "Nouveau lien"
            onClicked: page.openForm()
        }
    }

    ConfirmDialog {
        id: confirm
        objectName: "disableDialog"
        confirmText: "Désactiver"
        destructive: true
        onAnswered: (yes) => { if (yes) actions.disable(page.pendingId) }
    }
}
