pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The wide window's side bar: destinations, then the "Plus" hub's sections.
Rectangle {
    id: nav
    objectName: "sideNav"
    property var destinations: []
    property int currentIndex: 0
    property var sections: []
    property int badge: 0
    signal selected(int index)
    signal hubItemSelected(string screenName, var properties)

    color: AppColors.surface

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: AppColors.border
    }

    Flickable {
        anchors.fill: parent
        anchors.rightMargin: 1
        contentHeight: column.implicitHeight + 16
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 2

            RowLayout {
                Layout.margins: 16
                spacing: 10
                AppLogo { size: 30 }
                Label { textFormat: Text.PlainText; text: "Zelka Ridad"; font.bold: true; font.pixelSize: 16; color: AppColors.textPrimary }
            }

            Repeater {
                model: nav.destinations
                delegate: Rectangle {
                    id: side
                    required property var modelData
                    required property int index
                    readonly property bool current: index === nav.currentIndex
                    objectName: "side_" + modelData.label
                    visible: modelData.label !== "Plus"
                    Layout.fillWidth: true
                    Layout.leftMargin: 10
                    Layout.rightMargin: 10
                    implicitHeight: visible ? 42 : 0
                    radius: 10
                    color: current ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.12) : "transparent"

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 12
                        AppIcon { name: side.modelData.icon; size: 20; color: side.current ? AppColors.gold : AppColors.textMuted }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: side.modelData.label
                            color: side.current ? AppColors.textPrimary : AppColors.textMuted
                            font.bold: side.current
                        }
                        Rectangle {
                            visible: side.modelData.label === "Caisse" && nav.badge > 0
                            implicitWidth: Math.max(20, pill.implicitWidth + 10)
                            implicitHeight: 18
                            radius: 9
                            color: AppColors.error
                            Label { textFormat: Text.PlainText; id: pill; anchors.centerIn: parent; text: nav.badge; color: "white"; font.pixelSize: 11; font.bold: true }
                        }
                    }
                    MouseArea {
                        Accessible.role: Accessible.Button
                        Accessible.name: side.modelData.label
                        Accessible.onPressAction: clicked(null)
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: nav.selected(side.index)
                    }
                }
            }

            Repeater {
                model: nav.sections
                delegate: ColumnLayout {
                    id: section
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        textFormat: Text.PlainText
                        Layout.topMargin: 18
                        Layout.leftMargin: 22
                        Layout.bottomMargin: 6
                        text: section.modelData.title.toUpperCase()
                        color: AppColors.textMuted
                        font.pixelSize: 11
                        font.letterSpacing: 1.2
                        font.bold: true
                    }
                    Repeater {
                        model: section.modelData.items
                        delegate: Item {
                            id: hubItem
                            required property var modelData
                            objectName: "hub_" + modelData.title
                            Layout.fillWidth: true
                            implicitHeight: 36
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 22
                                anchors.rightMargin: 12
                                spacing: 12
                                AppIcon { name: hubItem.modelData.icon; size: 18; color: AppColors.textMuted }
                                Label {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: hubItem.modelData.title
                                    color: AppColors.textMuted
                                    elide: Text.ElideRight
                                }
                            }
                            MouseArea {
                                Accessible.role: Accessible.Button
                                Accessible.name: hubItem.modelData.title
                                Accessible.onPressAction: clicked(null)
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: nav.hubItemSelected(hubItem.modelData.screen,
                                                               Object.assign({ title: hubItem.modelData.title }, hubItem.modelData.properties))
                            }
                        }
                    }
                }
            }
        }
    }
}
