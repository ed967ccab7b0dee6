pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Envois refusés": what the device sent later and the back end refused,
// each with the back end's reason. Each can be corrected and sent again
// (its kind permitting), tried again as it is, or discarded after a
// question. Reached from the pending-sync bar and the sign-out dialog.
PageScaffold {
    id: page
    objectName: "refusedWritesScreen"
    title: "Envois refusés"

    RefusedWritesModel {
        id: refusals
        objectName: "refusedWritesModel"
        onDone: (text, tone) => Shell.showSnackTone(text, tone, 5000)
    }

    ConfirmDialog {
        id: confirmDiscard
        objectName: "confirmDiscardRefused"
        property int index: -1
        destructive: true
        confirmText: "Supprimer"
        onAnswered: (yes) => { if (yes) refusals.discard(index) }
    }

    RefusedWriteSheet {
        id: editor
        model: refusals
    }

    Item {
        anchors.fill: parent

        BusyIndicator {
            anchors.centerIn: parent
            visible: refusals.loading && list.count === 0
            running: visible
            Material.accent: AppColors.gold
        }

        Label {
            objectName: "refusedWritesError"
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, 480)
            visible: refusals.error !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: refusals.error
            color: AppColors.textMuted
        }

        Label {
            id: intro
            objectName: "refusedWritesIntro"
            textFormat: Text.PlainText
            width: Math.min(parent.width - 2 * Responsive.hPad(parent.width), 760)
            x: (parent.width - width) / 2
            y: 12
            visible: list.count > 0
            wrapMode: Text.WordWrap
            text: "Le serveur a refusé ces envois faits plus tôt. Ils restent sur cet appareil : corrigez-les, réessayez ou supprimez-les. Les autres envois ne les attendent pas."
            font: AppTheme.bodyMedium
            color: AppColors.textMuted
        }

        ListView {
            id: list
            objectName: "refusedWritesList"
            anchors.fill: parent
            anchors.topMargin: intro.visible ? intro.y + intro.height : 0
            model: refusals.items
            spacing: 12
            topMargin: 12
            bottomMargin: 24
            clip: true
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                width: list.width
                implicitHeight: card.implicitHeight
                AppCard {
                    id: card
                    objectName: "refusedWrite_" + row.index
                    width: Math.min(parent.width - 2 * Responsive.hPad(list.width), 760)
                    anchors.horizontalCenter: parent.horizontalCenter
                    ColumnLayout {
                        width: parent.width
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            AppIcon { name: "error"; size: 18; color: AppColors.error }
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: row.modelData.label
                                font: AppTheme.titleMedium
                                color: AppColors.textPrimary
                                elide: Text.ElideRight
                            }
                            Label {
                                textFormat: Text.PlainText
                                text: row.modelData.kindName
                                font: AppTheme.bodySmall
                                color: AppColors.textMuted
                            }
                        }
                        Label {
                            objectName: "refusedReason_" + row.index
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: row.modelData.reason
                            font: AppTheme.bodyMedium
                            color: AppColors.error
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: "Refusé par le serveur (" + row.modelData.status + ")"
                                  + (row.modelData.when !== "" ? " le " + row.modelData.when : "")
                                  + (row.modelData.editable ? "" : " — ne se corrige pas ici : réessayez ou supprimez-le.")
                            font: AppTheme.bodySmall
                            color: AppColors.textMuted
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            AppButton {
                                objectName: "refusedCorrect_" + row.index
                                visible: row.modelData.editable
                                enabled: !refusals.busy
                                variant: "primary"
                                iconName: "edit"
                                text: "Corriger"
                                Accessible.name: "Corriger " + row.modelData.label
                                onClicked: editor.openFor(row.index, row.modelData.label)
                            }
                            AppButton {
                                objectName: "refusedRetry_" + row.index
                                enabled: !refusals.busy
                                variant: "outlined"
                                iconName: "sync"
                                text: "Réessayer"
                                Accessible.name: "Réessayer " + row.modelData.label
                                onClicked: refusals.retry(row.index)
                            }
                            AppButton {
                                objectName: "refusedDiscard_" + row.index
                                enabled: !refusals.busy
                                variant: "text"
                                tone: AppColors.error
                                iconName: "delete"
                                text: "Supprimer"
                                Accessible.name: "Supprimer " + row.modelData.label
                                onClicked: {
                                    confirmDiscard.index = row.index
                                    confirmDiscard.openWith("Supprimer cet envoi ?",
                                                            "« " + row.modelData.label + " » ne sera jamais envoyé au serveur. Cette action est définitive.")
                                }
                            }
                        }
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "refusedWritesEmpty"
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, 420)
            visible: !refusals.loading && refusals.error === "" && list.count === 0
            spacing: 12
            AppIcon { Layout.alignment: Qt.AlignHCenter; name: "check_circle"; size: 48; color: AppColors.textMuted }
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: "Aucun envoi refusé"; font: AppTheme.titleLarge; color: AppColors.textPrimary }
        }
    }
}
