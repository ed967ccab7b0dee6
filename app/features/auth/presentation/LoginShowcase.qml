import QtQuick
import QtQuick.Controls
import Zelka.App

// The wide sign-in's presentation panel, on the orange accent.
Rectangle {
    id: panel
    color: "#FF6600"

    // One feature: its icon in a light square, its title and a line under it.
    component Feature: Item {
        id: feature
        property string icon
        property string title
        property string subtitle
        readonly property real rowHeight: Math.max(badge.height, texts.height)
        width: parent ? parent.width : 0
        implicitHeight: 18 + rowHeight

        Rectangle {
            id: badge
            y: 18 + (feature.rowHeight - height) / 2
            width: 40
            height: 40
            radius: 10
            color: Qt.rgba(1, 1, 1, 0.18)
            AppIcon { anchors.centerIn: parent; name: feature.icon; color: "white"; size: 22 }
        }
        Column {
            id: texts
            anchors.left: badge.right
            anchors.leftMargin: 14
            anchors.right: parent.right
            y: 18 + (feature.rowHeight - height) / 2
            spacing: 2
            Label { textFormat: Text.PlainText; text: feature.title; color: "white"; font: AppTheme.titleMedium }
            Label {
                textFormat: Text.PlainText
                width: parent.width
                text: feature.subtitle
                color: Qt.rgba(1, 1, 1, 0.85)
                font: AppTheme.bodyMedium
                elide: Text.ElideRight
            }
        }
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        x: Math.max(32, parent.width * 0.1)
        width: parent.width - 2 * x

        Row {
            spacing: 12
            AppLogo { anchors.verticalCenter: parent.verticalCenter; size: 46; inverted: true }
            Label {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: "Zelka Ridad"
                color: "white"
                font: AppTheme.titleLarge
            }
        }
        Label {
            textFormat: Text.PlainText
            width: parent.width
            topPadding: 36
            text: "La plateforme tout-en-un\nde vos espaces événementiels"
            color: "white"
            font.pixelSize: 30
            font.weight: Font.ExtraBold
            wrapMode: Text.WordWrap
        }
        Label {
            textFormat: Text.PlainText
            width: parent.width
            topPadding: 14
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
