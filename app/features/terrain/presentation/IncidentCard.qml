import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One incident of the day: its type, time, description, equipment, cost
// and photo, with a bin that asks before deleting.
AppCard {
    id: card

    // A card map from TerrainModel.
    property var incident: ({})

    signal deleteRequested(string incidentId)

    padding: 14

    RowLayout {
        width: parent.width
        spacing: 12

        Item {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 42
            implicitHeight: 42
            Rectangle { anchors.fill: parent; radius: 12; color: card.incident.typeColor; opacity: 0.15 }
            AppIcon { anchors.centerIn: parent; name: card.incident.typeIcon; size: 22; color: card.incident.typeColor }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            RowLayout {
                spacing: 8
                Rectangle {
                    implicitWidth: typeLabel.implicitWidth + 14
                    implicitHeight: typeLabel.implicitHeight + 4
                    radius: 6
                    color: card.incident.typeColor
                    Label {
                        id: typeLabel
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: card.incident.typeLabel
                        font.pixelSize: 11
                    font.weight: Font.DemiBold
                        color: "white"
                    }
                }
                Label { textFormat: Text.PlainText; text: card.incident.time; font: AppTheme.bodySmall; color: AppColors.textMuted }
            }
            Label {
                objectName: "incidentDescription"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: card.incident.description
                font: AppTheme.bodyLarge
                color: AppColors.textPrimary
                wrapMode: Text.Wrap
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                objectName: "incidentEquipement"
                visible: card.incident.hasEquipement === true
                text: "Équipement : " + card.incident.equipement
                font: AppTheme.bodySmall
                color: AppColors.textMuted
                wrapMode: Text.Wrap
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: card.incident.cout !== ""
                text: "Coût estimé : " + card.incident.cout
                font: AppTheme.bodySmall
                color: AppColors.error
            }
            Item {
                Layout.fillWidth: true
                Layout.topMargin: 4
                implicitHeight: 80
                // A photo whose file has gone shows nothing.
                visible: card.incident.photo !== "" && photo.status === Image.Ready
                Image {
                    id: photo
                    anchors.fill: parent
                    source: card.incident.photo
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.height: 160
                    RoundedCorners { cornerRadius: 10; backdrop: AppColors.card }
                }
            }
        }

        AppIconButton {
            objectName: "incidentDeleteButton"
            Layout.alignment: Qt.AlignTop
            iconName: "delete"
            iconColor: AppColors.textMuted
            toolTip: "Supprimer"
            Accessible.name: "Supprimer l'incident, " + [card.incident.typeLabel || "", card.incident.time || ""]
                             .filter(part => part !== "").join(", ")
            onClicked: card.deleteRequested(card.incident.id)
        }
    }
}
