import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One invitation still waiting: who, which role and code, and its actions.
Rectangle {
    id: tile
    property var member: ({})
    // On a phone the texts need the width: "Renvoyer" goes under them.
    readonly property bool narrow: width < 480
    // "Renvoyer" sends the code over WhatsApp: it wears WhatsApp's green.
    readonly property color whatsApp: "#25D366"

    signal resend()
    signal removeMember()

    implicitHeight: row.implicitHeight + 24
    radius: 14
    color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.08)
    border.width: 1
    border.color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.35)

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
            color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.15)
            AppIcon { anchors.centerIn: parent; name: "clock"; size: 20; color: AppColors.warning }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: tile.member.nom || ""
                font: AppTheme.titleMedium
                color: AppColors.textPrimary
                elide: Text.ElideRight
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: tile.member.detail || ""
                font: AppTheme.bodyMedium
                color: AppColors.textMuted
                elide: Text.ElideRight
            }
            Label {
                textFormat: Text.PlainText
                text: "N'a pas encore rejoint"
                font: AppTheme.bodySmall
                color: AppColors.warning
            }
            AppButton {
                objectName: tile.narrow ? tile.objectName + "_resend" : ""
                Layout.leftMargin: -20
                implicitHeight: 40
                visible: tile.narrow
                variant: "text"
                tone: tile.whatsApp
                iconName: "send"
                text: "Renvoyer"
                accessibleName: "Renvoyer, " + (tile.member.nom || "")
                onClicked: tile.resend()
            }
        }
        AppButton {
            objectName: tile.narrow ? "" : tile.objectName + "_resend"
            visible: !tile.narrow
            variant: "text"
            tone: tile.whatsApp
            iconName: "send"
            text: "Renvoyer"
            accessibleName: "Renvoyer, " + (tile.member.nom || "")
            onClicked: tile.resend()
        }
        AppIconButton {
            objectName: tile.objectName + "_remove"
            iconName: "close"
            iconColor: AppColors.textMuted
            toolTip: "Retirer"
            Accessible.name: "Retirer, " + (tile.member.nom || "")
            onClicked: tile.removeMember()
        }
    }
}
