import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The wide sign-in's presentation panel, on the orange accent.
Rectangle {
    id: panel
    color: "#FF6600"

    component Feature: RowLayout {
        id: feature
        property string icon
        property string title
        property string subtitle
        Layout.topMargin: 18
        Layout.fillWidth: true
        spacing: 14
        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 10
            color: Qt.rgba(1, 1, 1, 0.18)
            AppIcon { anchors.centerIn: parent; name: feature.icon; color: "white"; size: 22 }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label { text: feature.title; color: "white"; font: AppTheme.titleMedium }
            Label {
                Layout.fillWidth: true
                text: feature.subtitle
                color: Qt.rgba(1, 1, 1, 0.85)
                font: AppTheme.bodyMedium
                elide: Text.ElideRight
            }
        }
    }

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
        // Five fixed rows: written out, they need no model machinery at start.
        Feature { icon: "calendar_check"; title: "Réservations & calendrier"; subtitle: "Espaces, options, acomptes et confirmations" }
        Feature { icon: "qr_code"; title: "Caisse & commande à table"; subtitle: "Menu QR, encaissement, tickets PDF" }
        Feature { icon: "workspaces"; title: "Devis, CRM & ventes additionnelles"; subtitle: "Du prospect à la signature" }
        Feature { icon: "wallet"; title: "Encaissements Mobile Money"; subtitle: "Wave, Orange Money, MTN & Moov" }
        Feature { icon: "group"; title: "Multi-utilisateurs & notifications"; subtitle: "Équipe, rôles et alertes en temps réel" }
    }
}
