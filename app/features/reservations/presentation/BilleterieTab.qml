pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Billetterie": ticket types for the reservation's event (name, price,
// quota), tickets sold from them with their QR code, shown and sent over
// WhatsApp. Everything is kept on this device only; the access gate lets
// each sold ticket in once. The lists are read the first time the tab opens.
Item {
    id: tab
    property var record: ({})
    readonly property string reservationId: record && record.id ? String(record.id) : ""
    property bool opened: false

    onVisibleChanged: if (visible) opened = true
    Component.onCompleted: if (visible) opened = true

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }

    BilleterieTabModel {
        id: billets
        reservationId: tab.opened ? tab.reservationId : ""
        onSold: (ticket) => ticketSheet.openFor(ticket)
        onCreated: if (addSheet.visible) addSheet.close()
    }

    Flickable {
        id: flick
        objectName: "billeterieTab"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 16
            width: flick.width - 2 * x
            spacing: 12

            Rectangle {
                objectName: "billeterieResume"
                Layout.fillWidth: true
                visible: billets.typesState === "list" && billets.types.length > 0
                implicitHeight: resume.implicitHeight + 32
                radius: 16
                color: tab.tint(AppColors.gold, 0.1)
                border.color: tab.tint(AppColors.gold, 0.4)
                RowLayout {
                    id: resume
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label { textFormat: Text.PlainText; text: "Revenus billetterie"; font: AppTheme.bodySmall; color: AppColors.textMuted }
                        Label {
                            objectName: "billeterieRevenus"
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            text: billets.resume.revenus || ""
                            font: AppTheme.titleLarge
                            color: AppColors.gold
                        }
                    }
                    ColumnLayout {
                        spacing: 4
                        Label {
                            objectName: "billeterieCompte"
                            textFormat: Text.PlainText
                            Layout.alignment: Qt.AlignRight
                            text: billets.resume.compte || ""
                            font: AppTheme.titleMedium
                            color: AppColors.textPrimary
                        }
                        Label { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; text: "vendus / quota"; font: AppTheme.bodySmall; color: AppColors.textMuted }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Types de tickets"; font: AppTheme.titleMedium; color: AppColors.textPrimary }
                AppButton {
                    objectName: "billeterieCreer"
                    variant: "text"
                    iconName: "add"
                    text: "Créer"
                    onClicked: addSheet.ouvrir()
                }
            }

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: billets.typesState === "loading"
                running: visible
                Material.accent: AppColors.gold
            }
            Label {
                objectName: "billeterieErreur"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: billets.typesState === "error"
                wrapMode: Text.WordWrap
                text: "Erreur : " + billets.typesError
                color: AppColors.error
            }
            Label {
                objectName: "billeterieAucunType"
                textFormat: Text.PlainText
                visible: billets.typesState === "list" && billets.types.length === 0
                text: "Aucun type de ticket défini."
                color: AppColors.textMuted
            }
            // The rows are made anew when the list changes: a Column holds them,
            // not the layout, which when resized before the next frame (a tab
            // switch, the window) would still lay out the rows removed.
            Column {
                id: typeList
                Layout.fillWidth: true
                visible: typeListRepeater.count > 0
                spacing: column.spacing
                Repeater {
                    id: typeListRepeater
                    model: billets.typesState === "list" ? billets.types : []
                    delegate: Rectangle {
                        id: typeCard
                        required property var modelData
                        required property int index
                        objectName: "ticketType_" + index
                        width: typeList.width
                        implicitHeight: typeColumn.implicitHeight + 28
                        radius: 14
                        color: AppColors.card
                        border.color: AppColors.border
                        ColumnLayout {
                            id: typeColumn
                            anchors.fill: parent
                            anchors.margins: 14
                            spacing: 8
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                Label {
                                    objectName: "ticketTypeNom_" + typeCard.index
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    elide: Text.ElideRight
                                    text: "🎫 " + typeCard.modelData.nom
                                    font.pixelSize: 15
                                    font.bold: true
                                    color: AppColors.textPrimary
                                }
                                Label { textFormat: Text.PlainText; text: typeCard.modelData.prix; font.bold: true; color: AppColors.gold }
                            }
                            Label {
                                objectName: "ticketTypeLigne_" + typeCard.index
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                text: typeCard.modelData.ligne
                                font: AppTheme.bodySmall
                                color: AppColors.textMuted
                            }
                            Rectangle {
                                objectName: "ticketTypeBarre_" + typeCard.index
                                readonly property color tone: typeCard.modelData.plein ? AppColors.error : AppColors.gold
                                Layout.fillWidth: true
                                implicitHeight: 6
                                radius: 3
                                color: tab.tint(tone, 0.15)
                                Rectangle {
                                    width: parent.width * typeCard.modelData.ratio
                                    height: parent.height
                                    radius: 3
                                    color: parent.tone
                                }
                            }
                            AppButton {
                                objectName: "ticketVendre_" + typeCard.index
                                Layout.alignment: Qt.AlignRight
                                variant: typeCard.modelData.vendable ? "primary" : "outlined"
                                tone: typeCard.modelData.vendable ? AppColors.gold : AppColors.textMuted
                                iconName: typeCard.modelData.vendable ? "ticket" : ""
                                text: typeCard.modelData.vendable ? "Vendre" : "Complet"
                                accessibleName: text + ", " + typeCard.modelData.nom
                                enabled: typeCard.modelData.vendable
                                busy: typeCard.modelData.busy
                                onClicked: billets.vendre(typeCard.modelData.id)
                            }
                        }
                    }
                }
            }

            Label {
                Layout.topMargin: 8
                textFormat: Text.PlainText
                text: "Tickets vendus"
                font: AppTheme.titleMedium
                color: AppColors.textPrimary
            }
            Label {
                objectName: "billeterieAucunTicket"
                textFormat: Text.PlainText
                visible: billets.ventesState === "list" && billets.tickets.length === 0
                text: "Aucun ticket vendu."
                color: AppColors.textMuted
            }
            // The rows are made anew when the list changes: a Column holds them,
            // not the layout, which when resized before the next frame (a tab
            // switch, the window) would still lay out the rows removed.
            Column {
                id: ticketList
                Layout.fillWidth: true
                visible: ticketListRepeater.count > 0
                spacing: column.spacing
                Repeater {
                    id: ticketListRepeater
                    model: billets.ventesState === "list" ? billets.tickets : []
                    delegate: Rectangle {
                        id: ticketCard
                        required property var modelData
                        required property int index
                        objectName: "ticketVendu_" + index
                        width: ticketList.width
                        implicitHeight: 72
                        radius: 14
                        color: AppColors.card
                        border.color: AppColors.border
                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 12
                            Rectangle {
                                Layout.preferredWidth: 48
                                Layout.preferredHeight: 48
                                radius: 6
                                color: "white"
                                QrImage { anchors.centerIn: parent; size: 44; text: ticketCard.modelData.codeQr }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    elide: Text.ElideRight
                                    text: ticketCard.modelData.typeNom
                                    font.bold: true
                                    color: AppColors.textPrimary
                                }
                                Label {
                                    objectName: "ticketVenduHeure_" + ticketCard.index
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    elide: Text.ElideRight
                                    text: ticketCard.modelData.heure
                                          + (ticketCard.modelData.entree ? " · " + ticketCard.modelData.entree : "")
                                    font: AppTheme.bodySmall
                                    color: ticketCard.modelData.entree ? AppColors.success : AppColors.textMuted
                                }
                            }
                            Label { textFormat: Text.PlainText; text: ticketCard.modelData.prix; font.bold: true; color: AppColors.gold }
                        }
                    }
                }
            }
        }
    }

    BottomSheet {
        id: addSheet
        objectName: "ticketTypeSheet"
        title: "Créer un type de ticket"
        primaryText: "Créer"
        primaryBusy: billets.creating
        primaryEnabled: saisie.libre

        function ouvrir() {
            nom.text = ""
            prix.text = ""
            quota.text = ""
            prix.errorText = ""
            quota.errorText = ""
            saisie.ouvrir()
            open()
            nom.input.forceActiveFocus()
        }

        SaisieUnique { id: saisie }

        onPrimaryClicked: {
            const lu = billets.creer(saisie, nom.text, prix.text, quota.text)
            prix.errorText = lu.erreurPrix
            quota.errorText = lu.erreurQuota
        }

        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: billets.suggestions
                delegate: AppChip {
                    required property string modelData
                    objectName: "ticketSuggestion_" + modelData
                    checkable: false
                    checked: nom.text === modelData
                    text: modelData
                    onClicked: nom.text = modelData
                }
            }
        }
        AppTextField {
            id: nom
            objectName: "ticketTypeNom"
            width: parent.width
            label: "Nom *"
            maximumLength: 60
        }
        Row {
            width: parent.width
            spacing: 12
            AppTextField {
                id: prix
                objectName: "ticketTypePrix"
                width: (parent.width - parent.spacing) / 2
                label: "Prix (FCFA) *"
                inputMethodHints: Qt.ImhDigitsOnly
                // Thousands may be grouped by a space, a no-break or a narrow no-break one
                // (in the class below); a dot or a comma is said to be refused, not dropped.
                input.validator: RegularExpressionValidator { regularExpression: /[0-9 .,  ]*/ }
                onTextChanged: errorText = ""
            }
            AppTextField {
                id: quota
                objectName: "ticketTypeQuota"
                width: (parent.width - parent.spacing) / 2
                label: "Quota"
                placeholderText: "999"
                inputMethodHints: Qt.ImhDigitsOnly
                input.validator: RegularExpressionValidator { regularExpression: /[0-9 .,  ]*/ }
                onTextChanged: errorText = ""
            }
        }
    }

    BottomSheet {
        id: ticketSheet
        objectName: "ticketSheet"
        property var ticket: ({})
        function openFor(t) { ticket = t; open() }

        ColumnLayout {
            width: parent.width
            spacing: 12
            AppIcon { Layout.alignment: Qt.AlignHCenter; name: "check_circle"; size: 40; color: AppColors.success }
            Label {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: "Ticket vendu !"
                font: AppTheme.titleLarge
                color: AppColors.success
            }
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 224
                implicitHeight: 224
                radius: 16
                color: "white"
                QrImage { objectName: "ticketSheetQr"; anchors.centerIn: parent; size: 200; text: ticketSheet.ticket.codeQr || "" }
            }
            Label {
                objectName: "ticketSheetType"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: (ticketSheet.ticket.typeNom || "") + " — " + (ticketSheet.ticket.prix || "")
                font: AppTheme.titleMedium
                color: AppColors.textPrimary
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                visible: text !== ""
                text: tab.record && tab.record.nomEvenement ? String(tab.record.nomEvenement) : ""
                color: AppColors.textMuted
            }
            AppButton {
                objectName: "ticketSheetWhatsApp"
                Layout.fillWidth: true
                tone: "#25D366"
                iconName: "chat"
                text: "Envoyer via WhatsApp"
                onClicked: Documents.openWhatsApp(billets.whatsAppUrl(ticketSheet.ticket, tab.record))
            }
        }
    }
}
