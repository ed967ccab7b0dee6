pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Where the service pays the owner: an operator and number, or cash in
// person, and the holder's name. A failed load leaves the form usable.
PageScaffold {
    id: page
    objectName: "compteReceptionScreen"
    saving: form.saving
    title: "Compte de réception"

    CompteReceptionForm {
        id: form
        onLoaded: (number, name) => {
            numberField.text = number
            nameField.text = name
        }
        onSaved: Navigator.pop()
    }

    LoadingState { anchors.fill: parent; visible: form.loading }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !form.loading
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 20
            width: flick.width - 2 * x
            spacing: 12

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: info.implicitHeight + 24
                radius: 12
                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.1)
                border.color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.3)
                RowLayout {
                    id: info
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    AppIcon { name: "wallet"; color: AppColors.gold; size: 22 }
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: "Le wallet sur lequel vous recevrez les paiements de vos clients (acomptes, commandes). Renseignez le numéro à votre nom."
                        wrapMode: Text.WordWrap
                        color: AppColors.textPrimary
                        font: AppTheme.bodyMedium
                    }
                }
            }
            Label {
                objectName: "loadWarning"
                Layout.fillWidth: true
                visible: form.loadError !== ""
                textFormat: Text.PlainText
                text: "Compte non chargé (" + form.loadError + "). Vous pouvez tout de même l'enregistrer."
                wrapMode: Text.WordWrap
                color: AppColors.warning
            }
            SectionTitle { text: "OPÉRATEUR" }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: PayoutUi.methods()
                    delegate: AbstractButton {
                        id: methodChip
                        required property var modelData
                        readonly property bool chosen: form.method === modelData.code
                        objectName: "method_" + modelData.code
                        Accessible.name: modelData.label
                        implicitHeight: 38
                        implicitWidth: methodLabel.implicitWidth + 28
                        onClicked: form.method = modelData.code
                        background: Rectangle {
                            radius: 19
                            color: methodChip.chosen ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.15) : AppColors.card
                            border.color: methodChip.chosen ? AppColors.gold : AppColors.border
                        }
                        contentItem: Label {
                            id: methodLabel
                            textFormat: Text.PlainText
                            text: methodChip.modelData.label
                            font.bold: methodChip.chosen
                            color: methodChip.chosen ? AppColors.gold : AppColors.textPrimary
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }
            SectionTitle { text: "NUMÉRO MOBILE MONEY"; visible: form.method !== "CASH" }
            AppTextField {
                id: numberField
                objectName: "numberField"
                limite: TextBounds.of("PUT /organization/payout", "payoutNumber")
                Layout.fillWidth: true
                visible: form.method !== "CASH"
                placeholderText: "Ex : 0700000000"
                iconName: "phone"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
            }
            SectionTitle { text: "NOM DU TITULAIRE" }
            AppTextField {
                id: nameField
                objectName: "nameField"
                limite: TextBounds.of("PUT /organization/payout", "payoutName")
                Layout.fillWidth: true
                placeholderText: "Nom et prénom du compte"
                iconName: "person"
            }
            AppButton {
                objectName: "saveCompteButton"
                Layout.fillWidth: true
                implicitHeight: 52
                iconName: "check"
                text: "Enregistrer"
                busy: form.saving
                enabled: PayoutUi.canSave(form.method, numberField.text, form.saving)
                onClicked: form.save(numberField.text, nameField.text)
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppIcon { name: "lock"; size: 16; color: AppColors.textMuted }
                Label {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: "Le reversement automatique vers ce compte sera activé prochainement."
                    wrapMode: Text.WordWrap
                    font: AppTheme.bodySmall
                    color: AppColors.textMuted
                }
            }
        }
    }
}
