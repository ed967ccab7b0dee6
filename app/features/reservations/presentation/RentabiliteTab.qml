pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Rentabilité": whether the event pays. The revenue (the reservation's
// amount and the point-of-sale takings linked to it) against the expenses
// entered here, kept on this device only.
Item {
    id: tab
    property var record: ({})
    readonly property string reservationId: record && record.id ? String(record.id) : ""

    ProviderWatcher {
        id: depenses
        provider: "depensesProvider"
        arg: tab.reservationId
    }
    // Read once per visit of the tab, not after each change of the expenses.
    ProviderWatcher {
        id: takings
        provider: "ventesPosReservationProvider"
        arg: tab.reservationId
    }
    readonly property bool posLoading: !takings.hasValue
    readonly property real posTotal: takings.hasValue ? takings.value : 0
    readonly property var list: depenses.hasValue ? depenses.value : []
    readonly property var chiffres: RentabiliteUi.chiffres(record, posTotal, list)

    BusyIndicator {
        anchors.centerIn: parent
        visible: depenses.loading && !depenses.hasValue && !depenses.hasError
        running: visible
        Material.accent: AppColors.gold
    }
    Label {
        objectName: "rentabiliteErreur"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        visible: depenses.hasError
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Erreur : " + depenses.error
        color: AppColors.error
    }

    Flickable {
        id: flick
        objectName: "rentabiliteTab"
        anchors.fill: parent
        visible: depenses.hasValue
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 16
            width: flick.width - 2 * x
            spacing: 12

            Rectangle {
                id: netCard
                objectName: "rentabiliteNet"
                readonly property color tone: tab.chiffres.positif ? AppColors.success : AppColors.error
                Layout.fillWidth: true
                implicitHeight: netColumn.implicitHeight + 32
                radius: 16
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.1)
                border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.4)
                ColumnLayout {
                    id: netColumn
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Bénéfice net"; font: AppTheme.titleMedium; color: AppColors.textPrimary }
                        Label { objectName: "rentabiliteNetMontant"; textFormat: Text.PlainText; text: tab.chiffres.net; font: AppTheme.titleLarge; color: netCard.tone }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Marge"; color: AppColors.textMuted }
                        Label {
                            objectName: "rentabiliteMarge"
                            textFormat: Text.PlainText
                            text: tab.chiffres.marge
                            font: AppTheme.titleMedium
                            color: tab.chiffres.margePositive ? AppColors.success : AppColors.error
                        }
                    }
                }
            }

            RentabiliteSectionHead { title: "Revenus"; amount: tab.chiffres.revenus; tone: AppColors.success }
            RentabiliteRevRow { iconName: "building"; tone: AppColors.gold; label: "Réservation salle"; amount: tab.chiffres.reservation }
            ProgressBar {
                objectName: "rentabilitePosChargement"
                Layout.fillWidth: true
                visible: tab.posLoading
                indeterminate: true
                Material.accent: AppColors.gold
            }
            RentabiliteRevRow {
                objectName: "rentabilitePos"
                visible: !tab.posLoading && tab.chiffres.avecPos
                iconName: "point_of_sale"
                tone: AppColors.info
                label: "Ventes POS liées"
                amount: tab.chiffres.pos
            }

            RowLayout {
                Layout.fillWidth: true
                RentabiliteSectionHead { Layout.fillWidth: true; title: "Dépenses"; amount: tab.chiffres.depenses; tone: AppColors.error }
                AppButton {
                    objectName: "rentabiliteAjouter"
                    variant: "text"
                    iconName: "add"
                    text: "Ajouter"
                    onClicked: sheet.ouvrir()
                }
            }
            Label {
                textFormat: Text.PlainText
                visible: tab.list.length === 0
                text: "Aucune dépense saisie"
                color: AppColors.textMuted
            }
            // The rows are made anew when the list changes: a Column holds them,
            // not the layout, which when resized before the next frame (a tab
            // switch, the window) would still lay out the rows removed.
            Column {
                id: expenseList
                Layout.fillWidth: true
                visible: expenseListRepeater.count > 0
                spacing: column.spacing
                Repeater {
                    id: expenseListRepeater
                    model: tab.list
                    delegate: RowLayout {
                        id: depense
                        required property var modelData
                        required property int index
                        objectName: "depense_" + index
                        width: expenseList.width
                        spacing: 10
                        AppIcon { name: "remove"; size: 18; color: AppColors.error }
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: depense.modelData.label; color: AppColors.textPrimary }
                        Label { textFormat: Text.PlainText; text: Formats.money(depense.modelData.montant); color: AppColors.error }
                        AppIconButton {
                            objectName: "depenseRetirer_" + depense.index
                            iconName: "close"
                            iconSize: 16
                            iconColor: AppColors.textMuted
                            toolTip: "Retirer"
                            Accessible.name: "Retirer, " + depense.modelData.label
                            onClicked: RentabiliteUi.supprimer(tab.reservationId, depense.modelData.id)
                        }
                    }
                }
            }
        }
    }

    BottomSheet {
        id: sheet
        objectName: "depenseSheet"
        property string categorie: "Sécurité"
        title: "Ajouter une dépense"
        primaryText: "Enregistrer"

        function ouvrir() {
            categorie = "Sécurité"
            libelle.text = ""
            montant.text = ""
            open()
            libelle.input.forceActiveFocus()
        }

        onPrimaryClicked: {
            if (RentabiliteUi.ajouter(tab.reservationId, libelle.text, montant.text))
                close()
        }

        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: RentabiliteUi.categories()
                delegate: AbstractButton {
                    id: chip
                    required property string modelData
                    readonly property bool selected: sheet.categorie === modelData
                    objectName: "depenseCategorie_" + modelData
                    Accessible.name: modelData
                    implicitHeight: 34
                    implicitWidth: chipLabel.implicitWidth + 24
                    activeFocusOnTab: true
                    background: Rectangle {
                        radius: height / 2
                        color: chip.selected ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.15) : AppColors.card
                        border.width: chip.visualFocus ? 2 : 1
                        border.color: chip.selected || chip.visualFocus ? AppColors.gold : AppColors.border
                    }
                    contentItem: Label {
                        id: chipLabel
                        textFormat: Text.PlainText
                        text: chip.modelData
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.bold: chip.selected
                        color: chip.selected ? AppColors.gold : AppColors.textPrimary
                    }
                    onClicked: {
                        sheet.categorie = modelData
                        libelle.text = modelData
                    }
                }
            }
        }
        AppTextField {
            id: libelle
            objectName: "depenseLibelle"
            width: parent.width
            label: "Libellé"
            maximumLength: 120
        }
        AppTextField {
            id: montant
            objectName: "depenseMontant"
            width: parent.width
            label: "Montant (FCFA)"
            inputMethodHints: Qt.ImhDigitsOnly
            input.validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
        }
    }
}
