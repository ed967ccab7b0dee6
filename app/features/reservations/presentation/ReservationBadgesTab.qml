pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The guests' QR badges of the reservation: entry figures, a card to issue
// a badge, and the list. A row opens the badge's sheet (PDF, WhatsApp,
// revocation); the figures export every badge, six to a page. The list is
// asked for the first time the tab is opened.
Item {
    id: tab
    property string reservationId: ""
    property var record: ({})
    readonly property bool actionable: record._pending !== true
    property string selectedType: "STANDARD"
    property bool opened: false

    onVisibleChanged: if (visible) opened = true
    Component.onCompleted: if (visible) opened = true

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }
    function tone(name) { return AppColors[name] || AppColors.textMuted }

    function showBadge(badge) {
        detailSheet.openFor(badge, tab.record)
    }
    function exportOne(badge) {
        exportSheet.openFor(BadgePdfGenerator.single(badge, tab.record), BadgesUi.singleFileName(badge))
    }
    function exportAll(badges) {
        exportSheet.openFor(BadgePdfGenerator.all(badges, tab.record), BadgesUi.allFileName(tab.reservationId))
    }

    // A badge being made: the page is not left meanwhile.
    readonly property bool saving: actions.creating

    BadgeActions {
        id: actions
        onAccepted: { nameField.text = ""; phoneField.text = ""; tableField.text = "" }
        onCreated: (badge, imageSource) => qrDialog.openFor(badge, imageSource)
        onFailed: (text) => Shell.showSnack("Erreur : " + text, 4000, true)
    }

    BadgeDetailSheet {
        id: detailSheet
        onExportRequested: (badge) => { close(); tab.exportOne(badge) }
        onRevokeRequested: (badge) => { close(); actions.revoke(tab.reservationId, badge.id) }
    }

    BadgeExportSheet { id: exportSheet }

    // The new badge's QR code, as the back end drew it. The guest must
    // receive it: only "Fermer" (or Escape) closes the dialog.
    Popup {
        id: qrDialog
        objectName: "badgeQrDialog"
        property var badge: ({})
        property string imageSource: ""
        function openFor(newBadge, source) { badge = newBadge; imageSource = source; open() }

        parent: Overlay.overlay
        modal: true
        Overlay.modal: ModalScrim {}
        focus: true
        closePolicy: Popup.CloseOnEscape
        width: parent ? Math.min(parent.width - 48, 340) : 340
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        padding: 24
        background: Rectangle { color: AppColors.card; radius: 20; border.color: AppColors.border }
        contentItem: ColumnLayout {
            spacing: 14
            Label {
                objectName: "badgeQrTitle"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: qrDialog.badge.nomInvite || "Badge"
                font: AppTheme.titleLarge
                color: AppColors.textPrimary
                wrapMode: Text.WordWrap
            }
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 224; implicitHeight: 224; radius: 14
                color: "white"
                Image {
                    objectName: "badgeQrImage"
                    anchors.centerIn: parent
                    width: 200; height: 200
                    fillMode: Image.PreserveAspectFit
                    smooth: false
                    source: qrDialog.imageSource
                }
            }
            Label {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: qrDialog.badge.typeBadge || "STANDARD"
                font.pixelSize: 14
                font.bold: true
                color: AppColors.gold
            }
            AppButton {
                objectName: "badgeQrClose"
                Layout.alignment: Qt.AlignRight
                variant: "text"
                text: "Fermer"
                onClicked: qrDialog.close()
            }
        }
    }

    ProviderWatcher { id: list; provider: tab.opened ? "badgesProvider" : ""; arg: tab.reservationId }

    Flickable {
        id: flick
        objectName: "badgesTab"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        readonly property bool listShown: list.hasValue && !list.hasError
        readonly property var badges: listShown ? list.value : []
        readonly property var figures: BadgesUi.figures(badges)

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 16
            width: flick.width - 2 * x
            spacing: 12

            AppCard {
                objectName: "badgeFigures"
                Layout.fillWidth: true
                visible: flick.listShown
                padding: 12
                RowLayout {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: [{ key: "total", label: "Badges", tone: "gold" },
                                { key: "entered", label: "Entrés", tone: "success" },
                                { key: "rate", label: "Taux", tone: "info" }]
                        ColumnLayout {
                            id: stat
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "figure_" + stat.modelData.key
                                textFormat: Text.PlainText
                                Layout.alignment: Qt.AlignHCenter
                                text: flick.figures[stat.modelData.key]
                                font.pixelSize: 22
                                font.bold: true
                                color: tab.tone(stat.modelData.tone)
                            }
                            Label {
                                textFormat: Text.PlainText
                                Layout.alignment: Qt.AlignHCenter
                                text: stat.modelData.label
                                font: AppTheme.bodySmall
                                color: AppColors.textMuted
                            }
                        }
                    }
                    AppIconButton {
                        objectName: "badgesExportAll"
                        visible: flick.badges.length > 0
                        iconName: "document"
                        iconColor: AppColors.gold
                        toolTip: "Exporter tous les badges"
                        onClicked: tab.exportAll(flick.badges)
                    }
                }
            }

            AppCard {
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 12
                    Label {
                        textFormat: Text.PlainText
                        text: "Créer un badge invité"
                        font: AppTheme.titleMedium
                        color: AppColors.textPrimary
                    }
                    AppTextField {
                        id: nameField
                        objectName: "badgeNameField"
                        limite: TextBounds.of("POST /vovad/qr/badge", "nomInvite")
                        Layout.fillWidth: true
                        label: "Nom de l'invité"
                        iconName: "person"
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        AppTextField {
                            id: phoneField
                            objectName: "badgePhoneField"
                            limite: TextBounds.of("POST /vovad/qr/badge", "telephone")
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "Téléphone (opt.)"
                            iconName: "phone"
                            inputMethodHints: Qt.ImhDialableCharactersOnly
                        }
                        AppTextField {
                            id: tableField
                            objectName: "badgeTableField"
                            limite: TextBounds.of("POST /vovad/qr/badge", "tableAssignee")
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "Table (opt.)"
                            iconName: "restaurant"
                        }
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: BadgesUi.types()
                            AbstractButton {
                                id: chip
                                required property var modelData
                                readonly property bool selected: tab.selectedType === modelData.value
                                readonly property color colour: tab.tone(modelData.tone)
                                objectName: "badgeType_" + modelData.value
                                Accessible.name: modelData.label
                                implicitHeight: 34
                                implicitWidth: chipLabel.implicitWidth + 28
                                hoverEnabled: true
                                onClicked: tab.selectedType = modelData.value
                                background: Rectangle {
                                    radius: height / 2
                                    color: chip.selected ? tab.tint(chip.colour, 0.15) : AppColors.surface
                                    border.color: chip.selected ? chip.colour : AppColors.border
                                }
                                contentItem: Label {
                                    id: chipLabel
                                    textFormat: Text.PlainText
                                    text: chip.modelData.label
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    font.pixelSize: 13
                                    font.bold: chip.selected
                                    color: chip.selected ? chip.colour : AppColors.textMuted
                                }
                            }
                        }
                    }
                    AppButton {
                        objectName: "badgeCreate"
                        Layout.fillWidth: true
                        iconName: "qr_code"
                        text: "Générer le badge"
                        busy: actions.creating
                        enabled: tab.actionable
                        onClicked: actions.create(tab.reservationId, nameField.text, phoneField.text,
                                                  tab.selectedType, tableField.text)
                    }
                }
            }

            LoadingState {
                objectName: "badgesLoading"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                visible: list.loading && !list.hasValue && !list.hasError
            }
            Label {
                objectName: "badgesError"
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                visible: list.hasError
                text: "Erreur"
                color: AppColors.textMuted
            }
            Label {
                objectName: "badgesEmpty"
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                visible: flick.listShown && flick.badges.length === 0
                text: "Aucun badge créé"
                color: AppColors.textMuted
            }

            // The rows are made anew when the list changes: a Column holds them,
            // not the layout, which when resized before the next frame (a tab
            // switch, the window) would still lay out the rows removed.
            Column {
                id: badgeList
                Layout.fillWidth: true
                visible: badgeListRepeater.count > 0
                spacing: column.spacing
                Repeater {
                    id: badgeListRepeater
                    model: flick.badges
                    delegate: ItemDelegate {
                        id: badgeRow
                        required property var modelData
                        required property int index
                        readonly property var view: BadgesUi.row(modelData)
                        readonly property color typeColour: tab.tone(view.typeTone)
                        readonly property color stateColour: view.state === "waiting" ? typeColour : tab.tone(view.stateTone)
                        objectName: "badgeRow_" + index
                        Accessible.name: view.name
                        width: badgeList.width
                        padding: 12
                        onClicked: tab.showBadge(modelData)
                        background: Rectangle {
                            radius: 14
                            color: badgeRow.view.revoked ? AppColors.surface : AppColors.card
                            border.color: AppColors.border
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            Rectangle {
                                Layout.preferredWidth: 40
                                Layout.preferredHeight: 40
                                radius: 10
                                color: tab.tint(badgeRow.stateColour, 0.1)
                                AppIcon {
                                    anchors.centerIn: parent
                                    size: 20
                                    color: badgeRow.stateColour
                                    name: badgeRow.view.state === "waiting" ? "qr_code" : badgeRow.view.stateIcon
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                    // The name takes what the type pill leaves, cut short only then.
                                    Item {
                                        Layout.fillWidth: true
                                        implicitHeight: Math.max(nameLabel.implicitHeight, typePill.implicitHeight)
                                        Label {
                                            id: nameLabel
                                            objectName: "badgeName_" + badgeRow.index
                                            textFormat: Text.PlainText
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: Math.min(implicitWidth, parent.width - typePill.width - 8)
                                            text: badgeRow.view.name
                                            font.pixelSize: 14
                                            font.bold: true
                                            font.strikeout: badgeRow.view.revoked
                                            color: badgeRow.view.revoked ? AppColors.textMuted : AppColors.textPrimary
                                            elide: Text.ElideRight
                                        }
                                        StatutPill {
                                            id: typePill
                                            objectName: "badgeTypePill_" + badgeRow.index
                                            x: nameLabel.width + 8
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: badgeRow.view.typeLabel
                                            tone: badgeRow.view.typeTone
                                        }
                                    }
                                RowLayout {
                                    spacing: 8
                                    StatutPill {
                                        objectName: "badgeState_" + badgeRow.index
                                        text: badgeRow.view.stateLabel
                                        tone: badgeRow.view.stateTone
                                        iconName: badgeRow.view.stateIcon
                                    }
                                    Label {
                                        textFormat: Text.PlainText
                                        visible: badgeRow.view.hasTable
                                        text: badgeRow.view.tableLine
                                        font: AppTheme.bodySmall
                                        color: AppColors.textMuted
                                    }
                                }
                            }
                            AppIconButton {
                                objectName: "badgeOpen_" + badgeRow.index
                                Accessible.name: "Voir le badge"
                                iconName: "chevron_right"
                                iconColor: AppColors.textMuted
                                onClicked: tab.showBadge(badgeRow.modelData)
                            }
                        }
                    }
                }
            }
        }
    }
}
