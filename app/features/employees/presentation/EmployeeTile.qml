import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One member who has joined: avatar, name, role, and the member's menu.
Rectangle {
    id: tile
    property var member: ({})
    readonly property bool switchedOff: member.actif === false

    signal changeRole()
    signal resend()
    signal removeMember()

    implicitHeight: row.implicitHeight + 24
    radius: 14
    color: AppColors.card
    border.width: 1
    border.color: switchedOff ? Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.3)
                              : AppColors.border

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 6
        spacing: 12

        Rectangle {
            implicitWidth: 42
            implicitHeight: 42
            radius: 21
            readonly property color tone: tile.switchedOff ? AppColors.textMuted : AppColors.gold
            color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
            Label {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: tile.member.initial || "?"
                font: AppTheme.titleMedium
                color: parent.tone
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: tile.member.nom || ""
                font: AppTheme.titleMedium
                color: tile.switchedOff ? AppColors.textMuted : AppColors.textPrimary
                elide: Text.ElideRight
            }
            RowLayout {
                spacing: 8
                Label {
                    textFormat: Text.PlainText
                    text: tile.member.roleText || ""
                    font: AppTheme.bodyMedium
                    color: AppColors.textMuted
                }
                Rectangle {
                    objectName: "switchedOffBadge"
                    visible: tile.switchedOff
                    implicitWidth: badge.implicitWidth + 12
                    implicitHeight: badge.implicitHeight + 4
                    radius: 6
                    color: Qt.rgba(AppColors.error.r, AppColors.error.g, AppColors.error.b, 0.12)
                    Label {
                        id: badge
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: "Désactivé"
                        font: AppTheme.bodySmall
                        color: AppColors.error
                    }
                }
            }
        }
        AppIconButton {
            id: more
            objectName: tile.objectName + "_menu"
            iconName: "more_vert"
            iconColor: AppColors.textMuted
            toolTip: "Plus"
            Accessible.name: "Plus, " + (tile.member.nom || "")
            onClicked: menu.popup(more, 0, more.height)
        }
    }

    AppMenu {
        id: menu
        Repeater {
            model: [{ key: "role", text: "Modifier le rôle", icon: "edit", tone: AppColors.gold },
                    { key: "resend", text: "Renvoyer le code", icon: "send", tone: "#25D366" },
                    { key: "remove", text: "Retirer de l'équipe", icon: "person_remove", tone: AppColors.error }]
            AppMenuItem {
                id: entry
                required property var modelData
                objectName: tile.objectName + "_" + modelData.key
                text: modelData.text
                implicitWidth: entryRow.implicitWidth + leftPadding + rightPadding
                contentItem: Row {
                    id: entryRow
                    spacing: 12
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: entry.modelData.icon
                        size: 20
                        color: entry.modelData.tone
                    }
                    Label {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.text
                        font: entry.font
                        color: entry.modelData.tone
                    }
                }
                onTriggered: {
                    if (modelData.key === "role")
                        tile.changeRole()
                    else if (modelData.key === "resend")
                        tile.resend()
                    else
                        tile.removeMember()
                }
            }
        }
    }
}
