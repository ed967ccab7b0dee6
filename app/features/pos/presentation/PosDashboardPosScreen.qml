pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Tableau de bord POS": today's figures over every register of the device
// (revenue, sales, tickets, payment modes, registers, best sellers and
// critical stock), and the same figures sent as a WhatsApp report.
PageScaffold {
    id: page
    objectName: "posDashboardScreen"
    title: "Tableau de bord POS"

    PosDashboardModel {
        id: dash
        onWhatsAppIndisponible: Shell.showSnackTone("WhatsApp non disponible", "error", 4000)
    }

    readonly property var view: dash.view
    readonly property bool active: page.StackView.status === StackView.Active || page.StackView.view === null

    Row {
        parent: page
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 8
        z: 2
        spacing: 2
        AppIconButton {
            objectName: "rapportWhatsAppAction"
            visible: dash.hasValue && !dash.loading
            iconName: "chat"
            iconColor: AppColors.success
            toolTip: page.active ? "Rapport WhatsApp" : ""
            onClicked: dash.envoyerRapport()
        }
        AppIconButton {
            objectName: "refreshDashboard"
            iconName: "refresh"
            toolTip: page.active ? "Actualiser" : ""
            onClicked: dash.refresh()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: dash.loading && !dash.hasValue
        running: visible
        Material.accent: AppColors.gold
    }

    Label {
        objectName: "dashboardErreur"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        visible: !dash.loading && dash.error !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Erreur : " + dash.error
        color: AppColors.error
    }

    Flickable {
        id: flick
        objectName: "dashboardList"
        anchors.fill: parent
        visible: dash.hasValue && dash.error === ""
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 16
            width: Math.min(flick.width - 2 * x, 760)
            spacing: 14

            Label {
                textFormat: Text.PlainText
                text: page.view.date || ""
                color: AppColors.textMuted
            }

            AppCard {
                objectName: "dashboardTotal"
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: "CA total aujourd'hui"
                            color: AppColors.textMuted
                            elide: Text.ElideRight
                        }
                        AbstractButton {
                            id: chip
                            objectName: "rapportWhatsAppChip"
                            Accessible.name: "Rapport WhatsApp"
                            implicitHeight: 32
                            implicitWidth: chipRow.implicitWidth + 20
                            onClicked: dash.envoyerRapport()
                            background: Rectangle {
                                radius: 16
                                color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, chip.hovered ? 0.25 : 0.15)
                                border.color: AppColors.success
                            }
                            contentItem: Item {
                                Row {
                                    id: chipRow
                                    anchors.centerIn: parent
                                    spacing: 6
                                    AppIcon { name: "chat"; size: 16; color: AppColors.success; anchors.verticalCenter: parent.verticalCenter }
                                    Label { textFormat: Text.PlainText; text: "Rapport WhatsApp"; font.pixelSize: 12; font.bold: true; color: AppColors.success; anchors.verticalCenter: parent.verticalCenter }
                                }
                            }
                        }
                    }
                    Label {
                        objectName: "dashboardTotalMontant"
                        textFormat: Text.PlainText
                        text: page.view.total || ""
                        font.pixelSize: 28
                        font.bold: true
                        color: AppColors.gold
                    }
                    Label { textFormat: Text.PlainText; visible: text !== ""; text: page.view.tickets || ""; color: AppColors.textPrimary }
                    Label { textFormat: Text.PlainText; visible: text !== ""; text: page.view.valides || ""; color: AppColors.textPrimary }
                    Label { textFormat: Text.PlainText; visible: text !== ""; text: page.view.annulees || ""; color: AppColors.error }
                }
            }

            PosDashSection {
                objectName: "dashboardModes"
                Layout.fillWidth: true
                visible: (page.view.modes || []).length > 0
                title: "Par mode de paiement"
                Repeater {
                    model: page.view.modes || []
                    delegate: PosDashRow {
                        required property var modelData
                        width: parent ? parent.width : 0
                        iconName: "wallet"
                        label: modelData.label
                        amount: modelData.montant
                        amountColor: AppColors.info
                    }
                }
            }

            PosDashSection {
                objectName: "dashboardCaisses"
                Layout.fillWidth: true
                visible: (page.view.caisses || []).length > 0
                title: "CA par caisse"
                Repeater {
                    model: page.view.caisses || []
                    delegate: PosDashRow {
                        required property var modelData
                        required property int index
                        objectName: "dashCaisse_" + index
                        width: parent ? parent.width : 0
                        iconName: "point_of_sale"
                        label: modelData.nom
                        amount: modelData.montant
                        amountColor: modelData.actif ? AppColors.gold : AppColors.textMuted
                    }
                }
            }

            PosDashSection {
                objectName: "dashboardTop"
                Layout.fillWidth: true
                visible: (page.view.top || []).length > 0
                title: "Top produits du jour"
                Repeater {
                    model: page.view.top || []
                    delegate: RowLayout {
                        id: topRow
                        required property var modelData
                        required property int index
                        width: parent ? parent.width : 0
                        spacing: 10
                        Rectangle {
                            implicitWidth: 28
                            implicitHeight: 28
                            radius: 14
                            color: topRow.index === 0 ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.18) : AppColors.surface
                            Label {
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: topRow.index + 1
                                font.bold: true
                                color: topRow.index === 0 ? AppColors.gold : AppColors.textMuted
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                Layout.fillWidth: true
                                text: topRow.modelData.nom
                                textFormat: Text.PlainText
                                color: AppColors.textPrimary
                                elide: Text.ElideRight
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                implicitHeight: 4
                                radius: 2
                                color: AppColors.border
                                Rectangle {
                                    width: parent.width * topRow.modelData.part
                                    height: parent.height
                                    radius: 2
                                    color: AppColors.gold
                                }
                            }
                        }
                        Label { textFormat: Text.PlainText; text: topRow.modelData.quantite; font.bold: true; color: AppColors.gold }
                    }
                }
            }

            PosDashSection {
                objectName: "dashboardStock"
                Layout.fillWidth: true
                visible: (page.view.stock || []).length > 0
                title: "Stock critique"
                titleColor: AppColors.warning
                iconName: "warning"
                Repeater {
                    model: page.view.stock || []
                    delegate: Rectangle {
                        id: stockRow
                        required property var modelData
                        readonly property color tone: modelData.rupture ? AppColors.error : AppColors.warning
                        width: parent ? parent.width : 0
                        implicitHeight: stockContent.implicitHeight + 16
                        radius: 10
                        color: Qt.rgba(tone.r, tone.g, tone.b, 0.08)
                        RowLayout {
                            id: stockContent
                            anchors.fill: parent
                            anchors.margins: 8
                            spacing: 8
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label {
                                    Layout.fillWidth: true
                                    text: stockRow.modelData.nom
                                    textFormat: Text.PlainText
                                    color: AppColors.textPrimary
                                    elide: Text.ElideRight
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: stockRow.modelData.caisse
                                    textFormat: Text.PlainText
                                    font.pixelSize: 11
                                    color: AppColors.textMuted
                                    elide: Text.ElideRight
                                }
                            }
                            Rectangle {
                                implicitWidth: badge.implicitWidth + 16
                                implicitHeight: badge.implicitHeight + 8
                                radius: 8
                                color: Qt.rgba(stockRow.tone.r, stockRow.tone.g, stockRow.tone.b, 0.15)
                                Label {
                                    id: badge
                                    textFormat: Text.PlainText
                                    anchors.centerIn: parent
                                    text: stockRow.modelData.badge
                                    font.pixelSize: 12
                                    font.bold: true
                                    color: stockRow.tone
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "stocksOk"
                Layout.fillWidth: true
                visible: (page.view.stock || []).length === 0
                implicitHeight: okRow.implicitHeight + 24
                radius: 12
                color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.1)
                border.color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.3)
                RowLayout {
                    id: okRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    AppIcon { name: "check"; size: 20; color: AppColors.success }
                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Tous les stocks sont OK"; color: AppColors.success }
                }
            }
        }
    }

    // Pulled down, the figures are computed again; the current ones stay meanwhile.
    PullToRefresh {
        anchors.fill: flick
        flickable: flick
        visible: flick.visible
        refreshing: dash.loading
        onRefresh: dash.refresh()
    }
}
