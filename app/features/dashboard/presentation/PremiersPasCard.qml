import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Two first steps for a new organisation; shortcuts only, until hidden.
AppCard {
    id: card
    objectName: "premiersPasCard"
    property DashboardModel dash

    borderColor: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.35)

    // A button, which a screen reader reads and presses as one; sized as the
    // style's list rows are.
    component Step: AbstractButton {
        id: step
        property string iconName
        property string title
        property string subtitle
        Accessible.name: title
        Layout.fillWidth: true
        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                 implicitContentHeight + topPadding + bottomPadding)
        padding: 8
        background: Rectangle {
            radius: 12
            color: step.down || step.hovered ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.08)
                                             : "transparent"
        }
        contentItem: RowLayout {
            spacing: 12
            DashboardTintBox { iconName: step.iconName; size: 38 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: step.title
                    font: AppTheme.titleMedium
                    color: AppColors.textPrimary
                    elide: Text.ElideRight
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: step.subtitle
                    font: AppTheme.bodySmall
                    color: AppColors.textMuted
                    elide: Text.ElideRight
                }
            }
            AppIcon { name: "chevron_right"; size: 18; color: AppColors.textMuted }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            AppIcon { name: "rocket"; size: 22; color: AppColors.gold }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Premiers pas"
                font: AppTheme.titleMedium
                color: AppColors.textPrimary
            }
            AppButton {
                objectName: "premiersPasHide"
                variant: "text"
                text: "Masquer"
                onClicked: card.dash.masquerPremiersPas()
            }
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            text: "Configurez votre activité en quelques étapes."
            font: AppTheme.bodyMedium
            color: AppColors.textMuted
            wrapMode: Text.WordWrap
        }
        Step {
            objectName: "stepCaisse"
            iconName: "point_of_sale"
            title: "Configurer votre caisse"
            subtitle: "Ajoutez vos produits (boissons, tickets…)"
            onClicked: card.dash.selectDestination("Caisse")
        }
        Step {
            objectName: "stepReservation"
            iconName: "calendar"
            title: "Créer une réservation"
            subtitle: "Enregistrez votre premier événement"
            onClicked: card.dash.selectDestination("Réservations")
        }
    }
}
