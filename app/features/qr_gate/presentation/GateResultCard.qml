import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The verdict on one code: who or what, granted or refused, why, and a chip
// for the badge type or the staff role.
Rectangle {
    id: card
    property var result: ({})
    readonly property color tone: result.autorise ? AppColors.success : AppColors.error
    readonly property color chipColour: (result.chipColor || "") !== "" ? result.chipColor : AppColors[result.chipTone || "textMuted"]

    implicitHeight: row.implicitHeight + 32
    radius: 20
    color: "#F81E1E2A"
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.5)
    border.width: 1.5

    Rectangle {
        anchors.fill: parent
        anchors.margins: -6
        z: -1
        radius: parent.radius + 6
        color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, 0.2)
    }

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
        spacing: 14
        Rectangle {
            Layout.preferredWidth: 52
            Layout.preferredHeight: 52
            Layout.alignment: Qt.AlignTop
            radius: 26
            color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, 0.18)
            AppIcon {
                anchors.centerIn: parent
                size: 28
                color: card.tone
                name: card.result.pointagePersonnel ? "badge" : card.result.autorise ? "check" : "close"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Label {
                objectName: "gateResultTitle"
                textFormat: Text.PlainText
                text: card.result.title || ""
                font.pixelSize: 13
                font.bold: true
                color: card.tone
            }
            Label {
                objectName: "gateResultName"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: card.result.nom || ""
                font.pixelSize: 18
                font.bold: true
                color: "white"
            }
            Label {
                objectName: "gateResultDetails"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: card.result.hasDetails === true
                wrapMode: Text.WordWrap
                text: card.result.details || ""
                font.pixelSize: 13
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            Rectangle {
                visible: card.result.hasType === true && (card.result.typeLabel || "") !== ""
                implicitWidth: chip.implicitWidth + 14
                implicitHeight: chip.implicitHeight + 4
                radius: height / 2
                color: Qt.rgba(card.chipColour.r, card.chipColour.g, card.chipColour.b, 0.18)
                Label {
                    id: chip
                    objectName: "gateResultChip"
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: card.result.typeLabel || ""
                    font.pixelSize: 11
                    font.bold: true
                    color: card.chipColour
                }
            }
        }
    }
}
