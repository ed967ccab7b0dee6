pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One staff member: their QR code to show at the door, planned and actual
// times, what the role may do, and "Retirer du personnel" after a confirmation.
BottomSheet {
    id: sheet
    objectName: "personnelDetailSheet"
    property var membre: ({})
    readonly property color roleColour: membre.roleColor || AppColors.textMuted

    signal removeRequested(string id)

    function openFor(view) { membre = view; open() }

    ConfirmDialog {
        id: confirmRemove
        objectName: "personnelRemoveConfirm"
        destructive: true
        confirmText: "Retirer"
        onAnswered: (yes) => { if (yes) sheet.removeRequested(sheet.membre.id) }
    }

    Rectangle {
        width: parent.width
        implicitHeight: band.implicitHeight + 28
        radius: 16
        color: sheet.roleColour
        ColumnLayout {
            id: band
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 4
            Label {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: (sheet.membre.roleLabel || "").toUpperCase()
                font.pixelSize: 12
                font.bold: true
                font.letterSpacing: 2
                color: "white"
            }
            Label {
                objectName: "personnelDetailName"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: sheet.membre.nomComplet || ""
                font.pixelSize: 22
                font.bold: true
                color: "white"
            }
            Label {
                objectName: "personnelDetailPhone"
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                visible: sheet.membre.hasTelephone === true
                text: sheet.membre.telephone || ""
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 224; height: 224; radius: 16
        color: "white"
        QrImage { objectName: "personnelQr"; anchors.centerIn: parent; size: 200; text: sheet.membre.codeQr || "" }
    }
    Label {
        objectName: "personnelCode"
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideMiddle
        text: sheet.membre.codeQr || ""
        font: AppTheme.bodySmall
        color: AppColors.textMuted
    }

    AppCard {
        width: parent.width
        ColumnLayout {
            width: parent.width
            spacing: 8
            Repeater {
                model: [{ key: "arriveePrev", label: "Arrivée prévue", icon: "login", tone: "textMuted", always: true },
                        { key: "arrivee", label: "Arrivée réelle", icon: "check_circle", tone: "success" },
                        { key: "departPrev", label: "Départ prévu", icon: "logout", tone: "textMuted" },
                        { key: "depart", label: "Départ réel", icon: "logout", tone: "textMuted" }]
                RowLayout {
                    id: timeRow
                    required property var modelData
                    Layout.fillWidth: true
                    visible: modelData.always === true || (sheet.membre[modelData.key] || "") !== ""
                    spacing: 8
                    AppIcon { name: timeRow.modelData.icon; size: 16; color: AppColors[timeRow.modelData.tone] }
                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: timeRow.modelData.label; color: AppColors.textMuted }
                    Label {
                        objectName: "personnelTime_" + timeRow.modelData.key
                        textFormat: Text.PlainText
                        text: sheet.membre[timeRow.modelData.key] || ""
                        font.bold: true
                        color: AppColors[timeRow.modelData.tone]
                    }
                }
            }
        }
    }

    AppCard {
        width: parent.width
        ColumnLayout {
            width: parent.width
            spacing: 6
            Label { textFormat: Text.PlainText; text: "Permissions du rôle"; font.bold: true; color: sheet.roleColour }
            Repeater {
                model: sheet.membre.permissions || []
                RowLayout {
                    id: permission
                    required property string modelData
                    Layout.fillWidth: true
                    spacing: 8
                    AppIcon { name: "check"; size: 16; color: sheet.roleColour }
                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; wrapMode: Text.WordWrap; text: permission.modelData; color: AppColors.textPrimary }
                }
            }
        }
    }

    AppButton {
        objectName: "personnelRemove"
        width: parent.width
        variant: "outlined"
        tone: AppColors.error
        iconName: "person_remove"
        text: "Retirer du personnel"
        onClicked: confirmRemove.openWith("Retirer ce membre ?",
                                          (sheet.membre.nomComplet || "") + " sera retiré de la liste du personnel.")
    }
}
