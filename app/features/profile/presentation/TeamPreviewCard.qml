pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// A glance at the staff: counters, the first four members and how many
// more; always ending with the way to the team screen.
ColumnLayout {
    id: card
    objectName: "teamPreviewCard"
    // {state, total, actifs, inactifs, rows, more} (ProfileHubModel.team).
    property var team: ({ state: "loading" })
    signal manage()

    Layout.fillWidth: true
    spacing: 12

    Item { implicitHeight: 4 }

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        visible: card.team.state === "loading"
        running: visible
        implicitWidth: 28
        implicitHeight: 28
        Material.accent: AppColors.gold
    }

    Label {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        visible: card.team.state === "error"
        text: "Impossible de charger l'équipe"
        font: AppTheme.bodyMedium
        color: AppColors.textMuted
        horizontalAlignment: Text.AlignHCenter
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: card.team.state === "empty"
        spacing: 4
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "group"
            size: 32
            color: AppColors.textMuted
        }
        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: "Aucun employé pour l'instant"
            font: AppTheme.titleMedium
            color: AppColors.textPrimary
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Invitez des membres depuis une réservation."
            font: AppTheme.bodySmall
            color: AppColors.textMuted
            wrapMode: Text.WordWrap
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        visible: card.team.state === "list"
        spacing: 8
        // Names only, the counts and colours read in the delegate: a model
        // holding them would be read again at each reload and each step of
        // a theme's fade, making the chips anew under a layout that lays
        // them out at once when resized.
        Repeater {
            model: [{ key: "total", word: "Total", tone: "gold" },
                    { key: "actifs", word: "Actifs", tone: "success" },
                    { key: "inactifs", word: "Inactifs", tone: "textMuted" }]
            delegate: Rectangle {
                id: chip
                required property var modelData
                readonly property var n: card.team[modelData.key]
                readonly property color tone: AppColors[modelData.tone]
                visible: modelData.key !== "inactifs" || card.team.inactifs > 0
                Layout.fillWidth: true
                implicitHeight: 54
                radius: 10
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)
                Column {
                    anchors.centerIn: parent
                    Label {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: chip.n !== undefined ? chip.n : ""
                        font.pixelSize: 18
                        font.bold: true
                        color: chip.tone
                    }
                    Label {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: chip.modelData.word
                        font: AppTheme.bodySmall
                        color: AppColors.textMuted
                    }
                }
            }
        }
    }

    // The rows are made anew whenever the team is read again: a Column holds
    // them, not the layout, which when resized before the next frame would
    // still lay out the rows removed.
    Column {
        id: memberList
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        visible: memberListRepeater.count > 0
        spacing: card.spacing
        Repeater {
            id: memberListRepeater
            model: card.team.state === "list" ? card.team.rows : []
            delegate: RowLayout {
                id: member
                required property var modelData
                objectName: "teamMemberRow"
                width: memberList.width
                spacing: 12
                Rectangle {
                    implicitWidth: 36
                    implicitHeight: 36
                    radius: 9
                    color: Qt.rgba(member.modelData.color.r, member.modelData.color.g, member.modelData.color.b, 0.18)
                    Label {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: member.modelData.initial
                        font.bold: true
                        color: member.modelData.color
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: member.modelData.nom
                        font: AppTheme.titleMedium
                        color: AppColors.textPrimary
                        elide: Text.ElideRight
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: member.modelData.role
                        font: AppTheme.bodySmall
                        color: AppColors.textMuted
                        elide: Text.ElideRight
                    }
                }
                Rectangle {
                    readonly property color tone: member.modelData.actif ? AppColors.success : AppColors.textMuted
                    implicitWidth: badge.implicitWidth + 16
                    implicitHeight: 24
                    radius: 12
                    color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
                    Label {
                        id: badge
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: member.modelData.etat
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: parent.tone
                    }
                }
            }
        }
    }

    Label {
        textFormat: Text.PlainText
        Layout.leftMargin: 16
        visible: card.team.state === "list" && card.team.more > 0
        text: "+" + card.team.more + " autres membres"
        font: AppTheme.bodySmall
        color: AppColors.textMuted
    }

    AbstractButton {
        id: footer
        objectName: "manageTeamButton"
        Accessible.name: "Gérer l'équipe"
        Layout.fillWidth: true
        implicitHeight: 48
        hoverEnabled: true
        onClicked: card.manage()
        background: Item {
            Rectangle {
                anchors.fill: parent
                color: AppColors.gold
                opacity: footer.down ? 0.12 : footer.hovered ? 0.06 : 0
            }
            Rectangle { width: parent.width; height: 1; color: AppColors.border }
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 6
                Label {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Gérer l'équipe"
                    font: AppTheme.titleMedium
                    color: AppColors.gold
                }
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron_right"
                    size: 18
                    color: AppColors.gold
                }
            }
        }
    }
}
