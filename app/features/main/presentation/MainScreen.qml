import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The frame of the signed-in app.
Item {
    id: screen
    objectName: "mainScreen"

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        OfflineBanner { Layout.fillWidth: true }
        PendingSyncBar { Layout.fillWidth: true }

        PlaceholderPage {
            Layout.fillWidth: true
            Layout.fillHeight: true
            title: "Accueil"
        }
    }

    // Back online: send what waited for the network.
    Connections {
        target: Shell.connectivity
        function onOfflineChanged(offline, wasOffline, wasKnown) {
            if (wasKnown && wasOffline && !offline)
                Shell.offlineQueue.startReplay()
        }
    }

    Component.onCompleted: Qt.callLater(function() { PosSessions.connecte = true })
}
