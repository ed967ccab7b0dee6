pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The sales report of a period, from all the registers (the back end) or
// from this device, compared with the period before, shared over WhatsApp.
PageScaffold {
    id: page
    objectName: "bilanScreen"
    title: "Bilan"

    BilanScreenModel { id: screenModel }
    ProviderWatcher { id: report; provider: screenModel.provider; arg: screenModel.periodArg }
    readonly property var shown: BilanUi.view(report.value)

    AppIconButton {
        objectName: "refreshBilan"
        parent: page
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 8
        z: 2
        iconName: "refresh"
        iconColor: AppColors.textPrimary
        toolTip: "Actualiser"
        onClicked: screenModel.refresh()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Responsive.hPad(page.width)
            Layout.rightMargin: Responsive.hPad(page.width)
            Layout.topMargin: 12
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                Repeater {
                    model: [ { all: true, text: "Toutes mes caisses", icon: "sync" }, { all: false, text: "Cet appareil", icon: "phone" } ]
                    delegate: AbstractButton {
                        id: segment
                        required property var modelData
                        readonly property bool selected: (screenModel.allRegisters && !screenModel.offline) === modelData.all
                        objectName: modelData.all ? "sourceAll" : "sourceDevice"
                        Accessible.name: modelData.text
                        Layout.fillWidth: true
                        implicitHeight: 40
                        enabled: !screenModel.offline
                        onClicked: screenModel.allRegisters = modelData.all
                        background: Rectangle {
                            color: segment.selected ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.15) : AppColors.card
                            border.color: segment.selected ? AppColors.gold : AppColors.border
                            radius: 10
                        }
                        contentItem: RowLayout {
                            spacing: 6
                            Item { Layout.fillWidth: true }
                            AppIcon { name: segment.modelData.icon; size: 16; color: segment.selected ? AppColors.gold : AppColors.textMuted }
                            Label {
                                textFormat: Text.PlainText
                                text: segment.modelData.text
                                font.bold: segment.selected
                                color: segment.selected ? AppColors.gold : AppColors.textMuted
                            }
                            Item { Layout.fillWidth: true }
                        }
                    }
                }
            }
            Label {
                objectName: "offlineLine"
                visible: screenModel.offline
                textFormat: Text.PlainText
                text: "Hors-ligne — ventes de cet appareil uniquement"
                font: AppTheme.bodySmall
                color: AppColors.warning
            }
            Flickable {
                Layout.fillWidth: true
                implicitHeight: 36
                contentWidth: chips.implicitWidth
                clip: true
                Row {
                    id: chips
                    spacing: 8
                    Repeater {
                        model: ["Aujourd'hui", "7 jours", "30 jours", "Ce mois", "Personnalisé"]
                        delegate: AbstractButton {
                            id: chip
                            required property string modelData
                            readonly property bool selected: screenModel.label, screenModel.isSelected(modelData)
                            objectName: "chip_" + modelData
                            Accessible.name: modelData
                            implicitHeight: 34
                            implicitWidth: chipText.implicitWidth + 28
                            onClicked: modelData === "Personnalisé" ? rangeDialog.open() : screenModel.choose(modelData)
                            background: Rectangle { radius: 17; color: chip.selected ? AppColors.gold : AppColors.card }
                            contentItem: Label {
                                id: chipText
                                textFormat: Text.PlainText
                                text: chip.modelData
                                color: chip.selected ? AppColors.background : AppColors.textMuted
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            LoadingState { anchors.fill: parent; visible: !report.hasValue && !report.hasError }
            Label {
                objectName: "bilanError"
                anchors.centerIn: parent
                width: parent.width - 40
                visible: report.hasError && !report.hasValue
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Erreur : " + report.error
                color: AppColors.error
            }
            PullToRefresh { anchors.fill: flick; flickable: flick; visible: flick.visible; onRefresh: screenModel.refresh() }
            Flickable {
                id: flick
                anchors.fill: parent
                visible: report.hasValue
                contentHeight: column.implicitHeight + 40
                clip: true
                boundsBehavior: Flickable.DragOverBounds
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: column
                    x: Responsive.hPad(flick.width)
                    y: 4
                    width: flick.width - 2 * x
                    spacing: 12

                    Rectangle {
                        objectName: "totalCard"
                        Layout.fillWidth: true
                        implicitHeight: totalColumn.implicitHeight + 32
                        radius: 16
                        gradient: Gradient {
                            GradientStop { position: 0; color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.9) }
                            GradientStop { position: 1; color: Qt.rgba(AppColors.success.r * 0.7, AppColors.success.g * 0.7, AppColors.success.b * 0.7, 0.9) }
                        }
                        ColumnLayout {
                            id: totalColumn
                            anchors.fill: parent
                            anchors.margins: 16
                            spacing: 6
                            Label { textFormat: Text.PlainText; text: "Total encaissé — " + screenModel.label; color: "white" }
                            Label { objectName: "bilanTotal"; textFormat: Text.PlainText; text: page.shown.total; font: AppTheme.displayMedium; color: "white" }
                            RowLayout {
                                visible: page.shown.variation !== ""
                                spacing: 6
                                Rectangle {
                                    implicitWidth: variationRow.implicitWidth + 16
                                    implicitHeight: 26
                                    radius: 13
                                    color: "white"
                                    RowLayout {
                                        id: variationRow
                                        anchors.centerIn: parent
                                        spacing: 4
                                        AppIcon { name: page.shown.hausse ? "arrow_forward" : "arrow_in"; size: 14; color: page.shown.hausse ? AppColors.success : AppColors.error; rotation: page.shown.hausse ? -45 : 0 }
                                        Label {
                                            objectName: "bilanVariation"
                                            textFormat: Text.PlainText
                                            text: page.shown.variation
                                            font.bold: true
                                            color: page.shown.hausse ? AppColors.success : AppColors.error
                                        }
                                    }
                                }
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        Repeater {
                            model: [ { title: "Ventes", key: "nbVentes" }, { title: "Panier moyen", key: "panier" } ]
                            delegate: AppCard {
                                id: mini
                                required property var modelData
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                ColumnLayout {
                                    width: parent.width
                                    Label { textFormat: Text.PlainText; text: mini.modelData.title; color: AppColors.textMuted }
                                    Label {
                                        objectName: "mini_" + mini.modelData.key
                                        textFormat: Text.PlainText
                                        text: String(page.shown[mini.modelData.key])
                                        font: AppTheme.titleLarge
                                        color: AppColors.textPrimary
                                    }
                                }
                            }
                        }
                    }
                    SectionTitle { visible: page.shown.serveurs.length > 0; text: "Par serveur" }
                    Label { visible: page.shown.serveurs.length > 0; textFormat: Text.PlainText; text: "Qui a encaissé quoi"; font: AppTheme.bodySmall; color: AppColors.textMuted }
                    Repeater {
                        model: page.shown.serveurs
                        delegate: AppCard {
                            id: serveur
                            required property var modelData
                            objectName: "serveurRow"
                            Layout.fillWidth: true
                            ColumnLayout {
                                width: parent.width
                                spacing: 8
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 10
                                    Rectangle {
                                        implicitWidth: 34; implicitHeight: 34; radius: 17
                                        color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.2)
                                        Label { anchors.centerIn: parent; textFormat: Text.PlainText; text: serveur.modelData.initiale; font.bold: true; color: AppColors.gold }
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 0
                                        Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: serveur.modelData.nom; font.bold: true; color: AppColors.textPrimary; elide: Text.ElideRight }
                                        Label { textFormat: Text.PlainText; text: serveur.modelData.ventes; font: AppTheme.bodySmall; color: AppColors.textMuted }
                                    }
                                    Label { textFormat: Text.PlainText; text: serveur.modelData.total; font.bold: true; color: AppColors.textPrimary }
                                }
                                Rectangle {
                                    Layout.fillWidth: true
                                    implicitHeight: 6
                                    radius: 3
                                    color: AppColors.border
                                    Rectangle { width: parent.width * serveur.modelData.part; height: parent.height; radius: 3; color: AppColors.gold }
                                }
                            }
                        }
                    }
                    SectionTitle { visible: page.shown.produits.length > 0; text: "Top produits" }
                    Label { visible: page.shown.produits.length > 0; textFormat: Text.PlainText; text: "Les plus vendus"; font: AppTheme.bodySmall; color: AppColors.textMuted }
                    Repeater {
                        model: page.shown.produits
                        delegate: RowLayout {
                            id: produit
                            required property var modelData
                            objectName: "produitRow"
                            Layout.fillWidth: true
                            spacing: 10
                            Label { textFormat: Text.PlainText; text: produit.modelData.qte; font.bold: true; color: AppColors.gold }
                            Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: produit.modelData.nom; elide: Text.ElideRight; color: AppColors.textPrimary }
                            Label { textFormat: Text.PlainText; text: produit.modelData.total; color: AppColors.textMuted }
                        }
                    }
                    SectionTitle { visible: page.shown.modes.length > 0; text: "Modes de paiement" }
                    Repeater {
                        model: page.shown.modes
                        delegate: RowLayout {
                            id: mode
                            required property var modelData
                            objectName: "modeRow"
                            Layout.fillWidth: true
                            Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: mode.modelData.label; color: AppColors.textPrimary }
                            Label { textFormat: Text.PlainText; text: mode.modelData.montant; font.bold: true; color: AppColors.textPrimary }
                        }
                    }
                    AppButton {
                        objectName: "shareBilan"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        implicitHeight: 50
                        tone: "#25D366"
                        iconName: "share"
                        text: "Partager sur WhatsApp"
                        enabled: page.shown.aDesVentes
                        onClicked: screenModel.partager(report.value)
                    }
                    Label {
                        objectName: "noSale"
                        Layout.alignment: Qt.AlignHCenter
                        visible: !page.shown.aDesVentes
                        textFormat: Text.PlainText
                        text: "Aucune vente sur cette période."
                        color: AppColors.textMuted
                    }
                }
            }
        }
    }

    ConfirmDialog {
        id: rangeDialog
        objectName: "rangeDialog"
        title: "Période"
        confirmText: "OK"
        confirmObjectName: "rangeOk"
        cancelObjectName: "rangeCancel"
        property date first: screenModel.rangeStart
        property date last: new Date()
        onAnswered: (yes) => { if (yes) screenModel.chooseRange(first, last) }
        AppButton { objectName: "rangeFirst"; Layout.fillWidth: true; variant: "outlined"; text: "Du " + Qt.formatDate(rangeDialog.first, "dd/MM/yyyy"); onClicked: firstPicker.open() }
        AppButton { objectName: "rangeLast"; Layout.fillWidth: true; variant: "outlined"; text: "Au " + Qt.formatDate(rangeDialog.last, "dd/MM/yyyy"); onClicked: lastPicker.open() }
    }
    DatePickerDialog {
        id: firstPicker
        selectedDate: rangeDialog.first
        minimumDate: screenModel.firstDay
        maximumDate: new Date()
        cancelText: "Annuler"
        onAccepted: (day) => rangeDialog.first = day
    }
    DatePickerDialog {
        id: lastPicker
        selectedDate: rangeDialog.last
        minimumDate: screenModel.firstDay
        maximumDate: new Date()
        cancelText: "Annuler"
        onAccepted: (day) => rangeDialog.last = day
    }
}
