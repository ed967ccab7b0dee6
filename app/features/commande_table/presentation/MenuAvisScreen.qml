pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Avis clients": the space's average rating and its latest reviews, read
// only; pulling the list down reads them again.
PageScaffold {
    id: page
    objectName: "menuAvisScreen"
    title: "Avis clients"

    property string espaceId: ""
    property string espaceNom: ""

    MenuAvisModel { id: avis; espaceId: page.espaceId }

    component Etoiles: Row {
        id: etoiles
        property int pleines: 0
        property int taille: 14
        spacing: 1
        Repeater {
            model: 5
            delegate: Label {
                required property int index
                textFormat: Text.PlainText
                text: index < etoiles.pleines ? "★" : "☆"
                color: "#FFB100"
                font.pixelSize: etoiles.taille + 2
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: avis.loading
        running: visible
        Material.accent: AppColors.gold
    }

    Label {
        objectName: "avisErreur"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        visible: avis.erreur !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Erreur : " + avis.erreur
        color: AppColors.error
    }

    // At most the latest 50 reviews: one scrolling column, pulled down to read again.
    Flickable {
        id: list
        objectName: "avisListe"
        anchors.fill: parent
        visible: !avis.loading && avis.erreur === ""
        contentHeight: Math.max(colonne.implicitHeight + 40, height + 1)
        clip: true
        onDragEnded: if (atYBeginning && verticalOvershoot < -60) avis.actualiser()

        ColumnLayout {
            id: colonne
            x: Responsive.hPad(page.width)
            y: 16
            width: Math.min(list.width - 2 * x, 760)
            spacing: 10

            Rectangle {
                objectName: "avisResume"
                Layout.fillWidth: true
                implicitHeight: resume.implicitHeight + 32
                radius: 16
                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.12)
                border.color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.35)
                RowLayout {
                    id: resume
                    anchors { fill: parent; margins: 16 }
                    spacing: 18
                    ColumnLayout {
                        spacing: 4
                        Label {
                            objectName: "avisMoyenne"
                            textFormat: Text.PlainText
                            text: avis.vue.moyenne || ""
                            font.pixelSize: 40
                            font.weight: Font.Black
                            color: AppColors.textPrimary
                        }
                        Etoiles { pleines: avis.vue.etoiles || 0; taille: 16 }
                    }
                    Label {
                        objectName: "avisNombre"
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: avis.vue.resume || ""
                        font: avis.vue.aucun ? AppTheme.bodyMedium : AppTheme.titleMedium
                        color: avis.vue.aucun ? AppColors.textMuted : AppColors.textPrimary
                    }
                }
            }
            SectionTitle {
                visible: (avis.vue.avis || []).length > 0
                text: "DERNIERS AVIS"
            }
            Repeater {
                model: avis.vue.avis || []
                delegate: AppCard {
                    id: carte
                    required property var modelData
                    required property int index
                    objectName: "avis_" + index
                    Layout.fillWidth: true
                    padding: 14
                    ColumnLayout {
                        width: parent.width
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            Etoiles { pleines: carte.modelData.etoiles }
                            Item { Layout.fillWidth: true }
                            Label {
                                textFormat: Text.PlainText
                                visible: carte.modelData.date !== ""
                                text: carte.modelData.date
                                font: AppTheme.bodySmall
                                color: AppColors.textMuted
                            }
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            visible: carte.modelData.texte !== ""
                            wrapMode: Text.WordWrap
                            text: carte.modelData.texte
                            color: AppColors.textPrimary
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            visible: carte.modelData.nom !== ""
                            elide: Text.ElideRight
                            text: "— " + carte.modelData.nom
                            font: AppTheme.bodySmall
                            color: AppColors.textMuted
                        }
                    }
                }
            }
        }
    }
}
