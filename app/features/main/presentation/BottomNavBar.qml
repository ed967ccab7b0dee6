pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The narrow window's destinations.
Rectangle {
    id: bar
    objectName: "bottomNavBar"
    property var destinations: []
    property int currentIndex: 0
    property int badge: 0
    signal selected(int index)

    implicitHeight: 64
    color: AppColors.surface

    Rectangle {
        width: parent.width
        height: 1
        color: AppColors.border
    }

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 1
        spacing: 0
        Repeater {
            model: bar.destinations
            delegate: Item {
                id: item
                required property var modelData
                required property int index
                readonly property bool current: index === bar.currentIndex
                readonly property color tone: current ? AppColors.gold : AppColors.textMuted
                objectName: "nav_" + modelData.label
                Layout.fillWidth: true
                Layout.fillHeight: true
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.onPressAction: bar.selected(item.index)

                ColumnLayout {
                    anchors.centerIn: parent
                    spacing: 4
                    Item {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 24
                        implicitHeight: 24
                        AppIcon { anchors.fill: parent; name: item.modelData.icon; color: item.tone; size: 24 }
                        Rectangle {
                            visible: item.modelData.label === "Caisse" && bar.badge >= 1
                            x: 14
                            y: -4
                            width: Math.max(16, badgeText.implicitWidth + 8)
                            height: 16
                            radius: 8
                            color: AppColors.error
                            Label { textFormat: Text.PlainText; id: badgeText; anchors.centerIn: parent; text: bar.badge; color: "white"; font.pixelSize: 10; font.bold: true }
                        }
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.alignment: Qt.AlignHCenter
                        text: item.modelData.label
                        color: item.tone
                        font.pixelSize: 11
                        font.weight: item.current ? Font.DemiBold : Font.Normal
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.selected(item.index)
                }
            }
        }
    }
}
