import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Writes waiting for the network, a tap sends them when online; and the
// writes the back end refused, a tap on their part opens them to be
// corrected or discarded.
Rectangle {
    id: bar
    objectName: "pendingSyncBar"
    readonly property var queue: Shell.offlineQueue
    readonly property int count: queue ? queue.waitingCount : 0
    readonly property int refused: Shell.refusedWrites ? Shell.refusedWrites.count : 0
    readonly property bool offline: Shell.connectivity ? Shell.connectivity.offline : false
    property bool waitingForReplay: false
    // A narrow window takes the short texts; what still does not fit is cut
    // with "…", never drawn past the bar.
    readonly property bool narrow: width < 560

    width: parent ? parent.width : 0
    height: count > 0 || refused > 0 ? 28 : 0
    visible: count > 0 || refused > 0
    color: AppColors.info

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: bar.count > 0
            Row {
                anchors.centerIn: parent
                spacing: 6
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/qt/qml/Zelka/App/core/ui/icons/sync.svg"
                    sourceSize.width: 14
                    sourceSize.height: 14
                }
                Label {
                    objectName: "pendingSyncText"
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, (bar.refused > 0 ? bar.width / 2 : bar.width) - 40)
                    elide: Text.ElideRight
                    color: "white"
                    font.pixelSize: 12
                    text: bar.offline ? bar.count + " action(s) en attente de réseau"
                          : bar.narrow || bar.refused > 0 ? bar.count + " action(s) à synchroniser"
                          : bar.count + " action(s) à synchroniser — appuyez pour envoyer"
                }
            }
            MouseArea {
                objectName: "pendingSyncArea"
                Accessible.role: Accessible.Button
                Accessible.name: bar.offline ? bar.count + " action(s) en attente de réseau" : bar.count + " action(s) à synchroniser"
                Accessible.onPressAction: clicked(null)
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    if (bar.offline) {
                        Shell.showSnack("Hors-ligne : synchronisation au retour du réseau.", 4000, false)
                        return
                    }
                    bar.waitingForReplay = true
                    bar.queue.startReplay()
                }
            }
        }

        // The refused writes, in the error colour: they wait for the user.
        Rectangle {
            Layout.fillWidth: bar.count === 0
            Layout.preferredWidth: refusedRow.implicitWidth + 24
            Layout.maximumWidth: bar.count > 0 ? bar.width / 2 : bar.width
            Layout.fillHeight: true
            visible: bar.refused > 0
            color: AppColors.error
            Row {
                id: refusedRow
                anchors.centerIn: parent
                spacing: 6
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/qt/qml/Zelka/App/core/ui/icons/error.svg"
                    sourceSize.width: 14
                    sourceSize.height: 14
                }
                Label {
                    objectName: "refusedSyncText"
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, (bar.count > 0 ? bar.width / 2 : bar.width) - 40)
                    elide: Text.ElideRight
                    color: "white"
                    font.pixelSize: 12
                    // Beside the waiting writes, or in a narrow window, in short.
                    text: bar.count > 0 || bar.narrow ? bar.refused + " envoi(s) refusé(s) — corriger"
                                                      : bar.refused + " envoi(s) refusé(s) par le serveur — appuyez pour corriger"
                }
            }
            MouseArea {
                objectName: "refusedSyncArea"
                Accessible.role: Accessible.Button
                Accessible.name: bar.refused + " envoi(s) refusé(s) par le serveur : corriger ou supprimer"
                Accessible.onPressAction: clicked(null)
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: Navigator.push("RefusedWritesScreen")
            }
        }
    }

    Connections {
        target: bar.queue
        enabled: bar.waitingForReplay
        function onReplayFinished(sent) {
            bar.waitingForReplay = false
            Shell.showSnack(sent >= 1 ? sent + " action(s) synchronisée(s) ✓" : "Synchronisation en cours…", 4000, false)
        }
    }
}
