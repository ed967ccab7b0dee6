pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One prospect, where it moves through the pipeline: its stage, what is
// known of it, and the actions (WhatsApp follow-up, its quote, a follow-up
// date, won or lost, edit, delete). Opened from the board and from the
// notification route "prospect:<id>".
PageScaffold {
    id: page
    objectName: "prospectDetailScreen"
    property string prospectId: ""
    readonly property var prospect: crm.count >= 0 ? crm.detail(prospectId) : ({})
    readonly property bool found: prospect.id !== undefined
    title: found ? prospect.titre : ""

    ProspectsModel {
        id: crm
        objectName: "prospectDetailModel"
        onDeleted: (id) => { if (id === page.prospectId) Navigator.pop() }
    }

    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    // The quote form tells which quote it saved for this prospect.
    QtObject {
        id: devisRequest
        objectName: "prospectDevisRequest"
        signal saved(string devisId)
        onSaved: (devisId) => crm.lierDevis(page.prospectId, devisId)
    }
    function creerDevis() {
        const props = { prefill: crm.devisPrefill(prospectId), request: devisRequest }
        if (Navigator.hasScreen("DevisFormScreen"))
            Navigator.push("DevisFormScreen", props)
        else
            Navigator.push("DevisFormScreen", { title: "Devis" })
    }
    function voirDevis() {
        if (Navigator.hasScreen("DevisDetailScreen"))
            Navigator.push("DevisDetailScreen", { devisId: prospect.devisId })
        else
            Navigator.push("DevisDetailScreen", { title: "Devis" })
    }
    function planifier() {
        const now = new Date()
        relancePicker.minimumDate = new Date(now.getFullYear(), now.getMonth(), now.getDate())
        relancePicker.maximumDate = new Date(now.getFullYear() + 2, 0, 1)
        relancePicker.selectedDate = prospect.relanceLe ? prospect.relanceLe
                                                        : new Date(now.getTime() + 72 * 3600 * 1000)
        relancePicker.open()
    }

    Row {
        parent: page
        x: page.width - width - 12
        y: 8
        z: 2
        spacing: 4
        visible: page.found
        AppIconButton {
            objectName: "prospectEdit"
            iconName: "edit"
            toolTip: "Modifier"
            onClicked: Navigator.push("ProspectFormScreen", { prospectId: page.prospectId })
        }
        AppIconButton {
            objectName: "prospectDelete"
            iconName: "delete"
            iconColor: AppColors.error
            toolTip: "Supprimer"
            onClicked: confirmDelete.openWith("Supprimer ce prospect ?", "")
        }
    }

    DatePickerDialog {
        id: relancePicker
        objectName: "relancePicker"
        okText: "OK"
        cancelText: "Annuler"
        onAccepted: (date) => crm.planifierRelance(page.prospectId, date)
    }

    ConfirmDialog {
        id: confirmDelete
        objectName: "prospectDeleteDialog"
        destructive: true
        confirmText: "Supprimer"
        onAnswered: (yes) => { if (yes) crm.supprimer(page.prospectId) }
    }

    BottomSheet {
        id: motifSheet
        objectName: "motifSheet"
        title: "Motif de la perte"
        Repeater {
            model: crm.motifs
            delegate: ItemDelegate {
                id: motifRow
                required property var modelData
                objectName: "motif_" + modelData.name
                Accessible.name: modelData.label
                width: parent ? parent.width : 0
                contentItem: Label {
                    textFormat: Text.PlainText
                    text: motifRow.modelData.label
                    color: AppColors.textPrimary
                }
                onClicked: { motifSheet.close(); crm.marquerPerdu(page.prospectId, modelData.name) }
            }
        }
    }

    Label {
        objectName: "prospectIntrouvable"
        anchors.centerIn: parent
        visible: !page.found
        textFormat: Text.PlainText
        text: "Prospect introuvable"
        color: AppColors.textMuted
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: page.found
        contentHeight: body.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            readonly property real pad: Responsive.hPad(flick.width)
            x: pad
            y: 16
            width: flick.width - 2 * pad
            spacing: 14

            // The stage.
            SectionTitle { text: "ÉTAPE" }
            Rectangle {
                id: etapeBox
                objectName: "etapeCourante"
                readonly property color tone: page.found ? AppColors[page.prospect.etapeColor] : AppColors.textMuted
                Layout.fillWidth: true
                implicitHeight: 44
                radius: 10
                color: page.tint(tone, 0.12)
                border.color: page.tint(tone, 0.40)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    spacing: 8
                    AppIcon { name: "tag"; size: 18; color: etapeBox.tone }
                    Label {
                        objectName: "etapeCouranteLabel"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: page.found ? page.prospect.etapeLabel : ""
                        font.bold: true
                        color: etapeBox.tone
                    }
                }
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: crm.etapesActives
                    delegate: Rectangle {
                        id: chip
                        required property var modelData
                        Accessible.role: Accessible.Button
                        Accessible.name: chip.modelData.label
                        Accessible.onPressAction: crm.changerEtape(page.prospectId, chip.modelData.name)
                        readonly property bool current: page.found && page.prospect.etape === modelData.name
                        objectName: "etapeChip_" + modelData.name
                        implicitWidth: chipLabel.implicitWidth + 24
                        implicitHeight: 32
                        radius: 16
                        color: current ? AppColors[modelData.color] : AppColors.card
                        border.color: current ? AppColors[modelData.color] : AppColors.border
                        Label {
                            id: chipLabel
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: chip.modelData.label
                            font.bold: chip.current
                            color: chip.current ? AppColors.background : AppColors.textMuted
                        }
                        TapHandler {
                            enabled: !chip.current
                            onTapped: crm.changerEtape(page.prospectId, chip.modelData.name)
                        }
                    }
                }
            }

            // What is known.
            AppCard {
                objectName: "prospectInfo"
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: page.found ? page.prospect.rows : []
                        delegate: RowLayout {
                            id: infoRow
                            required property var modelData
                            readonly property color tone: modelData.highlight !== "" ? AppColors[modelData.highlight]
                                                                                    : AppColors.textPrimary
                            objectName: "row_" + modelData.label
                            Layout.fillWidth: true
                            spacing: 10
                            AppIcon {
                                name: infoRow.modelData.icon
                                size: 16
                                color: infoRow.modelData.highlight !== "" ? infoRow.tone : AppColors.textMuted
                            }
                            Label {
                                textFormat: Text.PlainText
                                text: infoRow.modelData.label
                                color: AppColors.textMuted
                            }
                            Label {
                                objectName: infoRow.objectName + "_value"
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignRight
                                text: infoRow.modelData.value
                                font.weight: Font.DemiBold
                                color: infoRow.tone
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            AppCard {
                objectName: "prospectNotes"
                Layout.fillWidth: true
                visible: page.found && page.prospect.notes !== ""
                ColumnLayout {
                    width: parent.width
                    SectionTitle { text: "NOTES" }
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        text: page.found ? page.prospect.notes : ""
                        color: AppColors.textPrimary
                    }
                }
            }

            // The actions.
            component ActionButton: AbstractButton {
                id: action
                property string iconName
                property color tone
                Accessible.name: text
                Layout.fillWidth: true
                implicitHeight: 50
                background: Rectangle {
                    radius: 12
                    color: page.tint(action.tone, action.hovered ? 0.16 : 0.10)
                    border.color: page.tint(action.tone, 0.35)
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        AppIcon { anchors.verticalCenter: parent.verticalCenter; name: action.iconName; size: 18; color: action.tone }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: action.text
                            font.bold: true
                            color: action.tone
                        }
                    }
                }
            }
            ActionButton {
                objectName: "actionWhatsApp"
                visible: page.found && page.prospect.telephone !== ""
                text: "Relancer sur WhatsApp"
                iconName: "chat"
                tone: AppColors.success
                onClicked: Documents.openUrl(page.prospect.lienRelance, false)
            }
            ActionButton {
                objectName: "actionCreerDevis"
                visible: page.found && page.prospect.devisId === ""
                text: "Créer un devis"
                iconName: "document"
                tone: AppColors.gold
                onClicked: page.creerDevis()
            }
            ActionButton {
                objectName: "actionVoirDevis"
                visible: page.found && page.prospect.devisId !== ""
                text: "Voir le devis lié"
                iconName: "document"
                tone: AppColors.gold
                onClicked: page.voirDevis()
            }
            ActionButton {
                objectName: "actionRelance"
                text: "Planifier une relance"
                iconName: "clock"
                tone: AppColors.info
                onClicked: page.planifier()
            }
            RowLayout {
                Layout.fillWidth: true
                visible: page.found && page.prospect.actif
                spacing: 10
                ActionButton {
                    objectName: "actionGagne"
                    Layout.preferredWidth: 1
                    text: "Gagné"
                    iconName: "star"
                    tone: AppColors.success
                    onClicked: crm.marquerGagne(page.prospectId)
                }
                ActionButton {
                    objectName: "actionPerdu"
                    Layout.preferredWidth: 1
                    text: "Perdu"
                    iconName: "sad"
                    tone: AppColors.error
                    onClicked: motifSheet.open()
                }
            }
        }
    }
}
