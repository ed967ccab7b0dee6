pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Nouveau lien de réservation": the space, the kind of link, the customer
// details to show already filled in, an expiry and an optional deposit.
PageScaffold {
    id: page
    asksBeforeDiscarding: true
    objectName: "bookingLinkFormScreen"
    saving: form.busy
    title: "Nouveau lien de réservation"

    // Given by the list that opens the form: it alone hears the outcome.
    property BookingLinkFormRequest request: null
    readonly property var espaces: espacesWatch.hasValue && !espacesWatch.hasError ? espacesWatch.value : []
    readonly property bool depositsOn: BookingLinkUi.moduleOn(flags.hasValue ? flags.value : undefined,
                                                               "encaissementAvance")

    ProviderWatcher { id: espacesWatch; provider: "espacesProvider" }
    ProviderWatcher { id: flags; provider: "featuresProvider" }
    // Answers the request as the page goes, with the new link or without.
    BookingLinkForm {
        id: form
        request: page.request
        onCreated: Navigator.pop()
        onFailed: (text) => Shell.showSnack("Erreur : " + text, 4000, true)
        onChanged: page.showEspace()
    }

    // The drop-down shows the space the form holds, and no other: Qt moves
    // a drop-down's index itself when its list comes or changes (onto the
    // first space while none was chosen), so it is set again from the form.
    function showEspace() { espace.currentIndex = form.espaceIndexIn(page.espaces) }

    component Heading: SectionTitle { Layout.fillWidth: true }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(flick.width - 2 * Responsive.hPad(flick.width), 640)
            x: (flick.width - width) / 2
            y: 16
            spacing: 10

            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Le client ouvrira une page web pour choisir sa date et réserver. La demande arrivera en « Option » dans vos réservations."
                font: AppTheme.bodyMedium
                color: AppColors.textMuted
            }

            Heading { text: "ESPACE" }
            AppComboBox {
                id: espace
                objectName: "espaceChoice"
                Layout.fillWidth: true
                model: page.espaces
                textRole: "nom"
                valueRole: "id"
                currentIndex: -1
                placeholder: "Choisir un espace"
                displayText: chosen ? (currentText || "—") : placeholder
                iconName: "building"
                onActivated: (index) => form.chooseEspace(String(page.espaces[index].id))
                onModelChanged: page.showEspace()
            }

            Heading { text: "TYPE DE LIEN" }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: [["REUSABLE", "Réutilisable"], ["SINGLE_USE", "Usage unique"]]
                    delegate: Rectangle {
                        id: modeOption
                        required property var modelData
                        readonly property bool selected: form.mode === modelData[0]
                        objectName: "mode_" + modelData[0]
                        Layout.fillWidth: true
                        implicitHeight: 44
                        radius: 12
                        color: selected ? AppColors.gold : AppColors.card
                        border.color: selected ? AppColors.gold : AppColors.border
                        Label {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: modeOption.modelData[1]
                            font: AppTheme.titleMedium
                            color: modeOption.selected ? AppColors.background : AppColors.textMuted
                        }
                        MouseArea { Accessible.role: Accessible.Button; Accessible.name: modeOption.modelData[1]; Accessible.onPressAction: clicked(null); anchors.fill: parent; onClicked: form.mode = modeOption.modelData[0] }
                    }
                }
            }

            Heading { text: "PRÉ-REMPLISSAGE (OPTIONNEL)" }
            AppTextField { id: nom; objectName: "clientNom"; Layout.fillWidth: true; label: "Nom du client"; iconName: "person"
                           limite: TextBounds.of("POST /vovad/booking-links", "prefillClientNom") }
            AppTextField { id: tel; objectName: "clientTel"; Layout.fillWidth: true; label: "Téléphone"; iconName: "phone"
                           inputMethodHints: Qt.ImhDialableCharactersOnly
                           limite: TextBounds.of("POST /vovad/booking-links", "prefillClientTel") }

            AppCard {
                objectName: "expiryTile"
                Layout.fillWidth: true
                padding: 12
                // Two children (the row and its tap area): the pane cannot
                // work out its own height.
                contentHeight: expiryRow.implicitHeight
                RowLayout {
                    id: expiryRow
                    width: parent.width
                    AppIcon { name: "calendar"; size: 20; color: AppColors.textMuted }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: form.expiryLabel
                        color: form.hasExpiry ? AppColors.textPrimary : AppColors.textMuted
                        font: AppTheme.bodyLarge
                    }
                    AppIconButton {
                        objectName: "clearExpiry"
                        visible: form.hasExpiry
                        iconName: "close"
                        iconSize: 18
                        toolTip: "Effacer"
                        onClicked: form.clearExpiry()
                    }
                }
                MouseArea {
                    Accessible.role: Accessible.Button
                    Accessible.name: form.expiryLabel
                    Accessible.onPressAction: clicked(null)
                    anchors.fill: parent
                    anchors.rightMargin: 48
                    onClicked: page.pickExpiry()
                }
            }

            // Also shown, with the advance-payment module off, while a
            // deposit is asked or required (a space that demanded one was
            // chosen): the amount must be typed, and the switch turned off
            // in view of the user.
            ColumnLayout {
                objectName: "depositBlock"
                Layout.fillWidth: true
                visible: page.depositsOn || form.depositInPlay
                spacing: 6
                Heading { text: "ACOMPTE (OPTIONNEL)" }
                AppCard {
                    Layout.fillWidth: true
                    ColumnLayout {
                        width: parent.width
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            visible: form.espaceId !== ""
                            spacing: 10
                            AppIcon { name: "shield"; size: 22; color: AppColors.error }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Acompte obligatoire pour cet espace"; wrapMode: Text.WordWrap; color: AppColors.textPrimary; font: AppTheme.bodyLarge }
                                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Anti-contournement : impose l'acompte en ligne sur tous les liens de cet espace."; wrapMode: Text.WordWrap; color: AppColors.textMuted; font: AppTheme.bodySmall }
                            }
                            Switch {
                                objectName: "mandatorySwitch"
                                Accessible.name: "Acompte obligatoire pour cet espace"
                                checked: form.mandatory
                                Material.accent: AppColors.error
                                onToggled: form.setMandatoryForEspace(checked)
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 10
                            AppIcon { name: "wallet"; size: 22; color: AppColors.textMuted }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Demander un acompte"; color: AppColors.textPrimary; font: AppTheme.bodyLarge }
                                Label {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    wrapMode: Text.WordWrap
                                    color: AppColors.textMuted
                                    font: AppTheme.bodySmall
                                    text: form.mandatory ? "Obligatoire pour cet espace (verrouillé)."
                                                         : "Le client paie pour bloquer la date (Wave, Orange, MTN). La réservation se confirme automatiquement."
                                }
                            }
                            Switch {
                                objectName: "depositSwitch"
                                Accessible.name: "Demander un acompte"
                                checked: form.depositAsked
                                enabled: !form.mandatory
                                Material.accent: AppColors.gold
                                onToggled: { form.depositAsked = checked; checked = Qt.binding(() => form.depositAsked) }
                            }
                        }
                        AppTextField {
                            id: montant
                            objectName: "depositAmount"
                            Layout.fillWidth: true
                            visible: form.depositAsked
                            label: "Montant de l'acompte (FCFA)"
                            iconName: "wallet"
                            inputMethodHints: Qt.ImhDigitsOnly
                            input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeys }
                            errorText: form.montantErreur
                            checkWhileTyping: false
                            onTextEdited: form.montantEdited(text)
                        }
                    }
                }
            }

            Label {
                objectName: "formError"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: form.error !== ""
                text: form.error
                wrapMode: Text.WordWrap
                color: AppColors.error
                font: AppTheme.bodyMedium
            }

            AppButton {
                objectName: "generateButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                iconName: "link"
                text: "Générer le lien"
                busy: form.busy
                onClicked: form.submit({ nom: nom.text, tel: tel.text, montant: montant.text })
            }
        }
    }

    function pickExpiry() {
        const now = new Date()
        picker.minimumDate = new Date(now.getFullYear(), now.getMonth(), now.getDate())
        picker.maximumDate = new Date(now.getFullYear() + 2, 0, 1)
        picker.selectedDate = !form.hasExpiry
                ? new Date(now.getFullYear(), now.getMonth(), now.getDate() + 30, 12) : form.expiry
        picker.open()
    }

    DatePickerDialog {
        id: picker
        objectName: "expiryPicker"
        onAccepted: (date) => form.setExpiry(date)
    }
}
