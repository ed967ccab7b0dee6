pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Pilotage": how the space's menu sold over 7, 30 or 90 days, as the back
// end adds it up: revenue, orders, average basket, revenue by pick-up mode,
// orders by hour (painted bars) and the best sellers.
PageScaffold {
    id: page
    objectName: "menuAnalyticsScreen"
    title: "Pilotage"

    property string espaceId: ""
    property string espaceNom: ""

    MenuAnalyticsModel { id: chiffres; espaceId: page.espaceId }

    component Titre: Label {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        Layout.topMargin: 10
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.letterSpacing: 0.6
        color: AppColors.textMuted
    }

    component Kpi: AppCard {
        id: kpi
        property string valeur: ""
        property string libelle: ""
        property color teinte: AppColors.gold
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        padding: 12
        ColumnLayout {
            width: parent.width
            spacing: 2
            // An amount shrinks to fit a narrow card before it is cut.
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: kpi.valeur
                elide: Text.ElideRight
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                font.pixelSize: 18
                font.weight: Font.Black
                color: kpi.teinte
            }
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: kpi.libelle; elide: Text.ElideRight; font: AppTheme.bodySmall; color: AppColors.textMuted }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ChipGroup {
            objectName: "periodes"
            Layout.fillWidth: true
            Layout.leftMargin: Responsive.hPad(page.width)
            Layout.rightMargin: Responsive.hPad(page.width)
            Layout.topMargin: 14
            Layout.bottomMargin: 6
            model: [{ key: "7", label: "7 jours" }, { key: "30", label: "30 jours" }, { key: "90", label: "90 jours" }]
            selectedKeys: [String(chiffres.jours)]
            onSelectionEdited: chiffres.jours = Number(selectedKeys[0])
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: chiffres.loading
                running: visible
                Material.accent: AppColors.gold
            }

            Label {
                objectName: "analyticsErreur"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 480)
                visible: chiffres.erreur !== ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Erreur : " + chiffres.erreur
                color: AppColors.error
            }

            Flickable {
                id: defile
                anchors.fill: parent
                visible: !chiffres.loading && chiffres.erreur === ""
                contentHeight: Math.max(colonne.implicitHeight + 40, height + 1)
                clip: true
                onDragEnded: if (atYBeginning && verticalOvershoot < -60) chiffres.actualiser()

                ColumnLayout {
                    objectName: "analyticsVide"
                    visible: chiffres.vue.vide === true
                    x: (defile.width - width) / 2
                    y: Math.max(40, defile.height / 2 - implicitHeight)
                    width: Math.min(defile.width - 48, 420)
                    spacing: 10
                    AppIcon { Layout.alignment: Qt.AlignHCenter; name: "bar_chart"; size: 56; color: AppColors.textMuted }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: "Aucune commande sur la période"
                        color: AppColors.textMuted
                    }
                }

                ColumnLayout {
                    id: colonne
                    objectName: "analyticsSections"
                    visible: chiffres.vue.vide === false
                    x: Responsive.hPad(page.width)
                    y: 8
                    width: Math.min(defile.width - 2 * x, 760)
                    spacing: 8

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Kpi { objectName: "kpiCa"; valeur: chiffres.vue.ca || ""; libelle: "CA période"; teinte: AppColors.success }
                        Kpi { objectName: "kpiCommandes"; valeur: chiffres.vue.nb || ""; libelle: "Commandes"; teinte: AppColors.info }
                        Kpi { objectName: "kpiPanier"; valeur: chiffres.vue.panier || ""; libelle: "Panier moyen"; teinte: AppColors.gold }
                    }

                    Titre { text: "CA PAR MODE DE RETRAIT" }
                    Repeater {
                        model: chiffres.vue.modes || []
                        delegate: ColumnLayout {
                            id: mode
                            required property var modelData
                            required property int index
                            objectName: "mode_" + index
                            Layout.fillWidth: true
                            spacing: 4
                            RowLayout {
                                Layout.fillWidth: true
                                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: mode.modelData.label; elide: Text.ElideRight; color: AppColors.textPrimary }
                                Label { textFormat: Text.PlainText; text: mode.modelData.detail; font: AppTheme.bodySmall; color: AppColors.textMuted }
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                implicitHeight: 8
                                radius: 4
                                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.15)
                                Rectangle {
                                    width: parent.width * mode.modelData.part
                                    height: parent.height
                                    radius: 4
                                    color: AppColors.gold
                                }
                            }
                        }
                    }

                    Titre { text: "HEURES DE POINTE" }
                    // One bar per hour, the peak in the accent; 0h, 6h, 12h
                    // and 18h labelled below.
                    Item {
                        id: graphe
                        objectName: "heuresGraphe"
                        Layout.fillWidth: true
                        implicitHeight: 170
                        readonly property real pas: width / 24
                        readonly property real hauteurBarres: height - 20
                        Repeater {
                            model: chiffres.vue.heures || []
                            delegate: Item {
                                id: heure
                                required property var modelData
                                required property int index
                                x: graphe.pas * index + (graphe.pas - 7) / 2
                                width: 7
                                height: graphe.hauteurBarres
                                Rectangle {
                                    objectName: "heure_" + heure.index
                                    anchors.bottom: parent.bottom
                                    width: 7
                                    height: Math.max(0, parent.height * heure.modelData.part)
                                    radius: 3
                                    // Only the top corners round: the foot is squared by a patch.
                                    color: heure.modelData.pic ? AppColors.gold
                                                               : Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.55)
                                    Behavior on height { NumberAnimation { duration: 150 } }
                                    Rectangle {
                                        anchors.bottom: parent.bottom
                                        width: parent.width
                                        height: Math.min(parent.height, parent.radius)
                                        color: parent.color
                                    }
                                }
                            }
                        }
                        Repeater {
                            model: [0, 6, 12, 18]
                            delegate: Label {
                                required property int modelData
                                textFormat: Text.PlainText
                                x: graphe.pas * modelData + (graphe.pas - width) / 2
                                y: graphe.hauteurBarres + 4
                                text: modelData + "h"
                                font.pixelSize: 10
                                color: AppColors.textMuted
                            }
                        }
                    }

                    Titre { text: "BEST-SELLERS" }
                    Repeater {
                        model: chiffres.vue.bestSellers || []
                        delegate: AppCard {
                            id: produit
                            required property var modelData
                            required property int index
                            objectName: "best_" + index
                            Layout.fillWidth: true
                            padding: 10
                            RowLayout {
                                width: parent.width
                                spacing: 10
                                Rectangle {
                                    implicitWidth: 28
                                    implicitHeight: 28
                                    radius: 14
                                    color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.16)
                                    Label { anchors.centerIn: parent; textFormat: Text.PlainText; text: produit.modelData.rang; font.weight: Font.Bold; color: AppColors.gold }
                                }
                                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: produit.modelData.nom; elide: Text.ElideRight; color: AppColors.textPrimary }
                                Label { textFormat: Text.PlainText; text: produit.modelData.qte; color: AppColors.textMuted }
                                Label { textFormat: Text.PlainText; text: produit.modelData.ca; font.weight: Font.DemiBold; color: AppColors.success }
                            }
                        }
                    }
                }
            }
        }
    }
}
