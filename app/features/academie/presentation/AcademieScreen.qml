import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Académie": the guides the back end publishes, or, until one arrives
// (loading, offline, failed or none published), the topics that come with
// the app. No spinner and no error: the topics stand in.
PageScaffold {
    id: page
    objectName: "academieScreen"
    title: "Académie"

    ProviderWatcher {
        id: guides
        provider: "academieGuidesProvider"
    }
    readonly property bool showsGuides: guides.hasValue && !guides.hasError && guides.value.length > 0
    readonly property var sujets: AcademieUi.sujets()

    Flickable {
        id: flick
        objectName: "academieList"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 16
            width: flick.width - 2 * x
            spacing: 12

            Rectangle {
                objectName: "academieHeader"
                Layout.fillWidth: true
                implicitHeight: header.implicitHeight + 32
                radius: 16
                border.color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.3)
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.16) }
                    GradientStop { position: 1; color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.04) }
                }
                RowLayout {
                    id: header
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 14
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 48
                        implicitHeight: 48
                        radius: 12
                        color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.15)
                        AppIcon { anchors.centerIn: parent; name: "school"; color: AppColors.gold; size: 28 }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: "Guide d'utilisation"
                            font: AppTheme.titleMedium
                            color: AppColors.textPrimary
                            wrapMode: Text.WordWrap
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: "Tout ce qu'il faut savoir, étape par étape. Touchez un sujet pour l'ouvrir."
                            font: AppTheme.bodyMedium
                            color: AppColors.textMuted
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }

            Repeater {
                model: page.showsGuides ? guides.value : []
                delegate: GuideCard {
                    required property var modelData
                    required property int index
                    objectName: "guideCard_" + index
                    Layout.fillWidth: true
                    summary: modelData
                    onOpen: Navigator.push("GuideDetailScreen", { slug: modelData.slug, title: modelData.title })
                }
            }

            Repeater {
                model: page.showsGuides ? [] : page.sujets
                delegate: SujetTile {
                    required property var modelData
                    required property int index
                    objectName: "sujetTile_" + index
                    Layout.fillWidth: true
                    sujet: modelData
                }
            }
        }
    }
}
