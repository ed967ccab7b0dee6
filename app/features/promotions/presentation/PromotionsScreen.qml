import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Promotions Zelka": the limited-time offers on the organisation's
// marketplace listings; create, suspend, reactivate, delete.
PageScaffold {
    id: page
    objectName: "promotionsScreen"
    title: "Promotions Zelka"

    property var pendingDelete: ({})

    PromotionsPage {
        id: promos
        onSnack: (text, isError) => Shell.showSnackTone(text, isError ? "error" : "success", 3000)
    }
    Component.onCompleted: promos.load()

    Item {
        anchors.fill: parent

        BusyIndicator {
            anchors.centerIn: parent
            visible: promos.loading
            running: visible
            Material.accent: AppColors.gold
        }

        Label {
            objectName: "promotionsError"
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, 480)
            visible: !promos.loading && promos.error !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: promos.error
            color: AppColors.error
        }

        ListView {
            id: list
            objectName: "promotionsList"
            anchors.fill: parent
            visible: !promos.loading && promos.error === ""
            model: promos.targets.length > 0 ? promos.items : []
            spacing: 12
            topMargin: 12
            bottomMargin: 100
            clip: true
            onDragEnded: if (atYBeginning && verticalOvershoot < -60) promos.load()
            HeldAtStart { flickable: list }
            header: ColumnLayout {
                width: Math.min(list.width - 2 * Responsive.hPad(list.width), 760)
                x: (list.width - width) / 2
                spacing: 12
                AppCard {
                    Layout.fillWidth: true
                    RowLayout {
                        width: parent.width
                        spacing: 10
                        AppIcon { name: "info"; size: 20; color: AppColors.info }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: "Vos offres s’affichent sur la fiche de votre espace sur Zelka (site et application) et dans les résultats, avec un compte à rebours. Elles doivent être réellement accordées aux clients qui réservent pendant la période."
                            color: AppColors.textMuted
                            font: AppTheme.bodySmall
                        }
                    }
                }
                ColumnLayout {
                    objectName: "promotionsEmpty"
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    visible: promos.targets.length === 0 || promos.items.length === 0
                    spacing: 8
                    AppIcon { Layout.alignment: Qt.AlignHCenter; name: "tag"; size: 44; color: AppColors.textMuted }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: promos.targets.length === 0 ? "Aucun espace à promouvoir." : "Aucune promotion pour l’instant."
                        font: AppTheme.titleMedium
                        color: AppColors.textPrimary
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: promos.targets.length === 0 ? "Seul le propriétaire des espaces peut créer des promotions."
                                                          : "Touchez « Nouvelle promotion » pour en créer une."
                        color: AppColors.textMuted
                    }
                }
                Item { implicitHeight: 2 }
            }
            delegate: Item {
                id: promotion
                required property var modelData
                required property int index
                width: list.width
                implicitHeight: row.implicitHeight
                PromotionRow {
                    id: row
                    objectName: "promotion_" + promotion.index
                    width: Math.min(parent.width - 2 * Responsive.hPad(list.width), 760)
                    anchors.horizontalCenter: parent.horizontalCenter
                    view: PromotionsUi.row(promotion.modelData)
                    onAction: (name) => page.act(row.view, name)
                }
            }
        }

        AppButton {
            objectName: "newPromotionButton"
            visible: promos.targets.length > 0
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 20
            iconName: "tag"
            text: "Nouvelle promotion"
            onClicked: sheet.openWith(promos.targets, promos.titles)
        }
    }

    function act(view, name) {
        if (name === "Supprimer") {
            pendingDelete = view
            confirm.openWith("Supprimer la promotion ?", "« " + view.preview + " » ne s’affichera plus sur Zelka.")
        } else {
            promos.setActive(view.id, name === "Réactiver")
        }
    }

    ConfirmDialog {
        id: confirm
        objectName: "deletePromotionDialog"
        confirmText: "Supprimer"
        destructive: true
        onAnswered: (yes) => { if (yes) promos.remove(page.pendingDelete.id) }
    }

    PromotionFormSheet {
        id: sheet
        onCreated: promos.published()
    }
}
