import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The wide sign-in's presentation panel, on the orange accent.
Rectangle {
    id: panel
    color: "#FF6600"

    ColumnLayout {
        anchors.verticalCenter: parent.verticalCenter
        x: Math.max(32, parent.width * 0.1)
        width: parent.width - 2 * x
        spacing: 0

        RowLayout {
            spacing: 12
            AppLogo { size: 46; inverted: true }
            Label { text: "Zelka Ridad"; color: "white"; font: AppTheme.titleLarge }
        }
        Label {
            Layout.topMargin: 36
            Layout.fillWidth: true
            text: "La plateforme tout-en-un\nde vos espaces événementiels"
            color: "white"
            font.pixelSize: 30
            font.weight: Font.ExtraBold
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.topMargin: 14
            Layout.fillWidth: true
            text: "Gérez réservations, caisse, commandes et clients depuis un seul espace — au bureau comme sur le terrain."
            color: Qt.rgba(1, 1, 1, 0.9)
            font: AppTheme.bodyLarge
            wrapMode: Text.WordWrap
        }
        Repeater {
            model: [
                { icon: "calendar_check", title: "Réservations & calendrier", subtitle: "Espaces, options, acomptes et confirmations" },
                { icon: "qr_code", title: "Caisse & commande à table", subtitle: "Menu QR, encaissement, tickets PDF" },
                { icon: "workspaces", title: "Devis, CRM & ventes additionnelles", subtitle: "Du prospect à la signature" },
                { icon: "wallet", title: "Encaissements Mobile Money", subtitle: "Wave, Orange Money, MTN & Moov" },
                { icon: "group", title: "Multi-utilisateurs & notifications", subtitle: "Équipe, rôles et alertes en temps réel" }
            ]
            delegate: RowLayout {
                id: feature
                required property var modelData
                Layout.topMargin: 18
                Layout.fillWidth: true
                spacing: 14
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 10
                    color: Qt.rgba(1, 1, 1, 0.18)
                    AppIcon { anchors.centerIn: parent; name: feature.modelData.icon; color: "white"; size: 22 }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: feature.modelData.title; color: "white"; font: AppTheme.titleMedium }
                    Label {
                        Layout.fillWidth: true
                        text: feature.modelData.subtitle
                        color: Qt.rgba(1, 1, 1, 0.85)
                        font: AppTheme.bodyMedium
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
