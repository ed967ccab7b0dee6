import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The open orders of the register, one chip each; the selected one opens
// its actions, the others are selected; "+" adds an order.
Rectangle {
    id: bar
    objectName: "posTicketBar"
    required property var tickets
    required property int idx
    signal switchTo(int index)
    signal add()
    signal menu(int index)

    implicitHeight: 46
    color: AppColors.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 4
        spacing: 4

        ListView {
            id: chips
            Layout.fillWidth: true
            Layout.fillHeight: true
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            model: bar.tickets
            delegate: AbstractButton {
                id: chip
                required property var modelData
                required property int index
                readonly property bool selected: index === bar.idx
                objectName: "ticket_" + index
                Accessible.name: modelData.label
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                implicitHeight: 32
                implicitWidth: chipRow.implicitWidth + 24
                hoverEnabled: true
                onClicked: selected ? bar.menu(index) : bar.switchTo(index)
                background: Rectangle {
                    radius: height / 2
                    color: chip.selected ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.14)
                                         : AppColors.card
                    border.color: chip.selected ? AppColors.gold : AppColors.border
                }
                contentItem: Item {
                    RowLayout {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 6
                        Label {
                            textFormat: Text.PlainText
                            text: chip.modelData.label
                            font.bold: true
                            font.pixelSize: 13
                            color: chip.selected ? AppColors.gold : AppColors.textMuted
                        }
                        Rectangle {
                            objectName: "ticketBadge_" + chip.index
                            visible: chip.modelData.nbArticles > 0
                            implicitWidth: Math.max(20, badgeText.implicitWidth + 10)
                            implicitHeight: 18
                            radius: 9
                            color: chip.selected ? AppColors.gold : AppColors.border
                            Label {
                                id: badgeText
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: chip.modelData.nbArticles
                                font.pixelSize: 11
                                font.bold: true
                                color: chip.selected ? "white" : AppColors.textPrimary
                            }
                        }
                        AppIcon { visible: chip.selected; name: "expand_more"; size: 16; color: AppColors.gold }
                    }
                }
            }
        }
        AppIconButton {
            objectName: "addTicket"
            iconName: "add"
            iconColor: AppColors.gold
            toolTip: "Nouvelle commande"
            onClicked: bar.add()
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
}
