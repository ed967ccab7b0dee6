pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Every screen that is not a main destination, by section.
Item {
    id: hub
    objectName: "plusHubScreen"

    ProviderWatcher {
        id: flags
        provider: "featuresProvider"
    }
    readonly property var sections: ShellNavigation.plusHubSections(flags.hasValue ? flags.value : undefined)

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(hub.width)
            y: 24
            width: hub.width - 2 * x
            spacing: 0

            Label {
                textFormat: Text.PlainText
                text: "Plus"
                font: AppTheme.displayMedium
                color: AppColors.textPrimary
            }

            // The sections are made anew when the list changes: a Column holds them,
            // not the layout, which when resized before the next frame (a switch
            // of destination, the window) would still lay out the sections removed.
            Column {
                id: sectionList
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: sectionListRepeater.count > 0
                spacing: 24
                Repeater {
                    id: sectionListRepeater
                    model: hub.sections
                    delegate: ColumnLayout {
                        id: section
                        required property var modelData
                        width: sectionList.width
                        spacing: 10
                        Label {
                            textFormat: Text.PlainText
                            text: section.modelData.title.toUpperCase()
                            color: AppColors.textMuted
                            font.pixelSize: 12
                            font.bold: true
                            font.letterSpacing: 1.2
                        }
                        GridLayout {
                            id: grid
                            Layout.fillWidth: true
                            columns: 2
                            columnSpacing: 12
                            rowSpacing: 12
                            Repeater {
                                model: section.modelData.items
                                delegate: HubCard {
                                    required property var modelData
                                    // Two equal columns, even for a lone card; a
                                    // row as tall as its tallest card's texts.
                                    Layout.preferredWidth: (column.width - grid.columnSpacing) / 2
                                    Layout.minimumHeight: Math.max(Layout.preferredWidth / 1.55, implicitHeight)
                                    Layout.fillHeight: true
                                    item: modelData
                                    onOpen: Navigator.push(modelData.screen,
                                                           Object.assign({ title: modelData.title }, modelData.properties))
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
