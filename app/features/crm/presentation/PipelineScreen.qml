pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Processus commerciaux": every prospect on a board of one column per
// stage, under three figures of the active pipeline. Everything changed in
// the form or the detail screen comes back through the shared list.
PageScaffold {
    id: page
    objectName: "pipelineScreen"
    title: "Processus commerciaux"

    ProspectsModel { id: crm; objectName: "pipelineModel" }

    function nouveau() { Navigator.push("ProspectFormScreen", {}) }
    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    BusyIndicator {
        objectName: "pipelineLoading"
        anchors.centerIn: parent
        visible: crm.loading
        running: visible
        Material.accent: AppColors.gold
    }

    Label {
        objectName: "pipelineError"
        anchors.centerIn: parent
        width: parent.width - 40
        visible: !crm.loading && crm.error !== ""
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Erreur : " + crm.error
        color: AppColors.error
    }

    // No prospect yet.
    ColumnLayout {
        objectName: "pipelineEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        visible: !crm.loading && crm.error === "" && crm.count === 0
        spacing: 12
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "funnel"; size: 64; color: AppColors.textMuted }
        Label {
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.PlainText
            text: "Aucun prospect"
            font.pixelSize: 18
            font.weight: Font.ExtraBold
            color: AppColors.textPrimary
        }
        Label {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Suivez chaque demande, du premier contact à la signature, et transformez vos prospects en réservations."
            color: AppColors.textMuted
        }
        AppButton {
            objectName: "pipelineAddFirst"
            Layout.alignment: Qt.AlignHCenter
            text: "Ajouter un prospect"
            iconName: "person_add"
            onClicked: page.nouveau()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 12
        visible: !crm.loading && crm.error === "" && crm.count > 0
        spacing: 12

        AppCard {
            objectName: "pipelineSummary"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            RowLayout {
                width: parent.width
                spacing: 0
                component Figure: ColumnLayout {
                    id: figure
                    property string value
                    property string label
                    property color tone
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 2
                    Label {
                        objectName: figure.objectName + "Value"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        text: figure.value
                        font.pixelSize: 15
                        font.weight: Font.ExtraBold
                        color: figure.tone
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        text: figure.label
                        font.pixelSize: 10
                        color: AppColors.textMuted
                    }
                }
                Figure {
                    objectName: "summaryEnCours"
                    value: String(crm.summary.enCours)
                    label: "En cours"
                    tone: AppColors.textPrimary
                }
                Rectangle { Layout.preferredWidth: 1; Layout.fillHeight: true; color: AppColors.border }
                Figure {
                    objectName: "summaryValeur"
                    value: crm.summary.valeur
                    label: "Valeur pipeline"
                    tone: AppColors.gold
                }
                Rectangle { Layout.preferredWidth: 1; Layout.fillHeight: true; color: AppColors.border }
                Figure {
                    objectName: "summaryRelance"
                    value: String(crm.summary.aRelancer)
                    label: "À relancer"
                    tone: crm.summary.aRelancer === 0 ? AppColors.success : AppColors.error
                }
            }
        }

        Flickable {
            id: boardFlick
            objectName: "pipelineBoard"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: board.width + 32
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            clip: true
            ScrollBar.horizontal: ScrollBar {}

            Row {
                id: board
                x: 16
                height: boardFlick.height
                spacing: 12
                Repeater {
                    model: crm.columns
                    delegate: ColumnLayout {
                        id: column
                        required property var modelData
                        readonly property color tone: AppColors[modelData.color]
                        objectName: "colonne_" + modelData.name
                        width: 264
                        height: board.height
                        spacing: 8

                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 40
                            radius: 8
                            color: page.tint(column.tone, 0.10)
                            Rectangle { width: 3; height: parent.height; color: column.tone }
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 14
                                anchors.rightMargin: 10
                                Label {
                                    Layout.fillWidth: true
                                    textFormat: Text.PlainText
                                    text: column.modelData.label
                                    font.bold: true
                                    color: column.tone
                                    elide: Text.ElideRight
                                }
                                Rectangle {
                                    implicitWidth: Math.max(22, countLabel.implicitWidth + 12)
                                    implicitHeight: 20
                                    radius: 10
                                    color: page.tint(column.tone, 0.15)
                                    Label {
                                        id: countLabel
                                        objectName: column.objectName + "_count"
                                        anchors.centerIn: parent
                                        textFormat: Text.PlainText
                                        text: String(column.modelData.cards.length)
                                        font.pixelSize: 11
                                        font.bold: true
                                        color: column.tone
                                    }
                                }
                            }
                        }

                        Item {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Label {
                                anchors.horizontalCenter: parent.horizontalCenter
                                anchors.top: parent.top
                                anchors.topMargin: 12
                                visible: column.modelData.cards.length === 0
                                textFormat: Text.PlainText
                                text: "—"
                                color: AppColors.textMuted
                            }
                            ListView {
                                anchors.fill: parent
                                visible: column.modelData.cards.length > 0
                                clip: true
                                spacing: 8
                                model: column.modelData.cards
                                // The floating button covers none of the cards. (A
                                // margin, not a footer: Qt 6.4 cannot build a list's
                                // footer from a bound component inside another
                                // delegate, and says "Component is not ready" at
                                // every layout.)
                                bottomMargin: 90
                                delegate: ProspectCard {
                                    width: ListView.view.width
                                    onOpened: (id) => Navigator.push("ProspectDetailScreen", { prospectId: id })
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    AppButton {
        objectName: "pipelineNouveau"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        text: "Nouveau prospect"
        iconName: "person_add"
        onClicked: page.nouveau()
    }
}
