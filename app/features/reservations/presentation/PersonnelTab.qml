pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The reservation's event staff, kept on this device: who is present, who
// has left and who is still expected (the access gate records arrivals and
// departures), adding members with their QR code, one member's sheet, and
// the team invitation. The list is read the first time the tab is opened.
Item {
    id: tab
    property string reservationId: ""
    property var record: ({})
    property bool opened: false

    onVisibleChanged: if (visible) opened = true
    Component.onCompleted: if (visible) opened = true

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }

    EventDayTabModel {
        id: staff
        kind: "personnel"
        reservationId: tab.opened ? tab.reservationId : ""
    }

    AddPersonnelSheet {
        id: addSheet
        onSubmitted: (f) => staff.addMembre(f.nom, f.prenom, f.telephone, f.poste, f.arrivee, f.depart)
    }
    PersonnelDetailSheet {
        id: detailSheet
        onRemoveRequested: (id) => { close(); staff.remove(id) }
    }
    InviterMembreSheet { id: inviteSheet }

    LoadingState {
        objectName: "personnelLoading"
        anchors.centerIn: parent
        visible: staff.state === "loading" && staff.items.length === 0
    }
    Label {
        objectName: "personnelError"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: parent.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        visible: staff.state === "error"
        text: "Erreur : " + staff.error
        color: AppColors.error
    }

    Flickable {
        id: flick
        objectName: "personnelTab"
        anchors.fill: parent
        visible: staff.state === "list"
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 16
            width: flick.width - 2 * x
            spacing: 12

            Rectangle {
                objectName: "personnelCounters"
                Layout.fillWidth: true
                visible: staff.items.length > 0
                implicitHeight: counters.implicitHeight + 24
                radius: 14
                color: AppColors.card
                border.color: AppColors.border
                RowLayout {
                    id: counters
                    anchors.centerIn: parent
                    spacing: 20
                    Repeater {
                        model: [{ key: "total", label: "Total", tone: "gold" },
                                { key: "presents", label: "Présents", tone: "success" },
                                { key: "partis", label: "Partis", tone: "textMuted" },
                                { key: "attendus", label: "Attendus", tone: "info" }]
                        ColumnLayout {
                            id: counter
                            required property var modelData
                            spacing: 2
                            Label {
                                objectName: "personnelCount_" + counter.modelData.key
                                textFormat: Text.PlainText
                                Layout.alignment: Qt.AlignHCenter
                                text: staff.figures[counter.modelData.key] ?? 0
                                font.pixelSize: 18
                                font.bold: true
                                color: AppColors[counter.modelData.tone]
                            }
                            Label {
                                textFormat: Text.PlainText
                                Layout.alignment: Qt.AlignHCenter
                                text: counter.modelData.label
                                font: AppTheme.bodySmall
                                color: AppColors.textMuted
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                AppButton {
                    objectName: "personnelAdd"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 46
                    variant: "outlined"
                    iconName: "person_add"
                    text: "Ajouter"
                    onClicked: addSheet.openFor(tab.reservationId)
                }
                AppButton {
                    objectName: "personnelInvite"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 46
                    variant: "outlined"
                    tone: AppColors.info
                    iconName: "send"
                    text: "Inviter"
                    onClicked: inviteSheet.openFor(EventDayUi.spaceOf(tab.record))
                }
            }

            ColumnLayout {
                objectName: "personnelEmpty"
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: staff.items.length === 0
                spacing: 8
                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "group"; size: 48; color: AppColors.textMuted }
                Label {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: "Aucun membre assigné"
                    font: AppTheme.titleMedium
                    color: AppColors.textPrimary
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "Ajoutez du personnel pour générer leurs QR de pointage."
                    font: AppTheme.bodySmall
                    color: AppColors.textMuted
                }
            }

            // The rows are made anew when the list changes: a Column holds them,
            // not the layout, which when resized before the next frame (a tab
            // switch, the window) would still lay out the rows removed.
            Column {
                id: staffList
                Layout.fillWidth: true
                visible: staffListRepeater.count > 0
                spacing: column.spacing
                Repeater {
                    id: staffListRepeater
                    model: staff.items
                    delegate: ItemDelegate {
                        id: card
                        required property var modelData
                        required property int index
                        readonly property color roleColour: modelData.roleColor
                        objectName: "personnelCard_" + index
                        Accessible.name: modelData.nomComplet + ", " + modelData.roleLabel
                        width: staffList.width
                        padding: 12
                        onClicked: detailSheet.openFor(modelData)
                        background: Rectangle { radius: 14; color: AppColors.card; border.color: AppColors.border }
                        contentItem: RowLayout {
                            spacing: 12
                            Rectangle {
                                Layout.preferredWidth: 42
                                Layout.preferredHeight: 42
                                radius: 12
                                color: tab.tint(card.roleColour, 0.12)
                                AppIcon { anchors.centerIn: parent; name: "person"; size: 22; color: card.roleColour }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                Label {
                                    objectName: "personnelName_" + card.index
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: card.modelData.nomComplet
                                    font.pixelSize: 14
                                    font.bold: true
                                    color: AppColors.textPrimary
                                    elide: Text.ElideRight
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Rectangle {
                                        implicitWidth: roleLabel.implicitWidth + 14
                                        implicitHeight: roleLabel.implicitHeight + 4
                                        radius: height / 2
                                        color: tab.tint(card.roleColour, 0.1)
                                        Label {
                                            id: roleLabel
                                            objectName: "personnelRole_" + card.index
                                            textFormat: Text.PlainText
                                            anchors.centerIn: parent
                                            text: card.modelData.roleLabel
                                            font.pixelSize: 11
                                            font.bold: true
                                            color: card.roleColour
                                        }
                                    }
                                    AppIcon {
                                        name: card.modelData.attendanceIcon
                                        size: 14
                                        color: AppColors[card.modelData.attendanceTone]
                                    }
                                    Label {
                                        objectName: "personnelAttendance_" + card.index
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        text: card.modelData.attendanceText
                                        font: AppTheme.bodySmall
                                        color: AppColors[card.modelData.attendanceTone]
                                        elide: Text.ElideRight
                                    }
                                }
                            }
                            AppIcon { name: "qr_code"; size: 20; color: AppColors.textMuted }
                        }
                    }
                }
            }
        }
    }
}
