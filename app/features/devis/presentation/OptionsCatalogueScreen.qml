pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// "Ventes additionnelles": the extras sold around a rental, with what they
// cost and the margin they carry; each can be copied into the point of
// sale's products.
PageScaffold {
    id: page
    objectName: "optionsCatalogueScreen"
    title: "Ventes additionnelles"

    OptionsCatalogueModel {
        id: catalogue
        onHomonymeAuPos: (optionId, produitId, question) => {
            homonyme.optionId = optionId
            homonyme.produitId = produitId
            homonyme.openWith("Produit déjà au catalogue POS", question)
        }
    }

    // The register already holds a product of the option's name that the
    // option did not make: the user says what becomes of it.
    ConfirmDialog {
        id: homonyme
        objectName: "homonymePosDialog"
        property string optionId: ""
        property string produitId: ""
        destructive: true
        confirmText: "Remplacer"
        otherText: "Ajouter un autre"
        cancelText: "Annuler"
        confirmObjectName: "homonymeRemplacer"
        otherObjectName: "homonymeAjouterAutre"
        cancelObjectName: "homonymeAnnuler"
        onAnswered: (yes) => { if (yes) catalogue.remplacerAuPos(optionId, produitId) }
        onOtherChosen: catalogue.ajouterAutreAuPos(optionId)
    }

    component OptionFigure: RowLayout {
        required property int index
        required property string label
        required property string value
        required property color tone
        required property string figureName
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 0
        Rectangle { visible: parent.index > 0; implicitWidth: 1; implicitHeight: 34; color: AppColors.border }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label { objectName: parent.parent.figureName; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText; text: parent.parent.value; font.pixelSize: 15
                    font.weight: Font.ExtraBold; color: parent.parent.tone; elide: Text.ElideRight }
            Label { Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; textFormat: Text.PlainText
                    text: parent.parent.label; font.pixelSize: 10; color: AppColors.textMuted }
        }
    }

    function openForm(id) {
        const f = catalogue.formulaire(id)
        optionForm.editedId = id
        nom.text = f.nom
        categorie.currentIndex = catalogue.categories.findIndex((c) => c.key === f.categorie)
        prix.text = f.prix
        cout.text = f.cout
        prix.errorText = ""
        cout.errorText = ""
        optionForm.open()
    }

    BottomSheet {
        id: optionForm
        objectName: "optionFormSheet"
        property string editedId: ""
        title: editedId === "" ? "Nouvelle option" : "Modifier l'option"
        primaryText: "Enregistrer"
        onPrimaryClicked: {
            const e = catalogue.erreurs(prix.text, cout.text)
            prix.errorText = e.prix
            cout.errorText = e.cout
            const c = catalogue.categories[Math.max(0, categorie.currentIndex)].key
            if (catalogue.enregistrer(editedId, nom.text, c, prix.text, cout.text))
                close()
        }
        ColumnLayout {
            width: parent.width
            spacing: 12
            AppTextField { id: nom; objectName: "optionNomField"; Layout.fillWidth: true; label: "Nom de l'option"; iconName: "tag" }
            Label { Layout.bottomMargin: -6; textFormat: Text.PlainText; text: "Catégorie"
                    font: AppTheme.titleMedium; color: AppColors.textMuted }
            AppComboBox {
                id: categorie
                objectName: "optionCategorieField"
                Layout.fillWidth: true
                model: catalogue.categories
                textRole: "label"
                valueRole: "key"
                iconName: "category"
                placeholder: "Catégorie"
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                AppTextField {
                    id: prix
                    objectName: "optionPrixField"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    label: "Prix client"
                    iconName: "tag"
                    checkWhileTyping: false
                    input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeysWithDecimal }
                }
                AppTextField {
                    id: cout
                    objectName: "optionCoutField"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    label: "Coût (optionnel)"
                    iconName: "wallet"
                    checkWhileTyping: false
                    input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeysWithDecimal }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "margeSummary"
            Layout.fillWidth: true
            Layout.leftMargin: Math.max(16, Responsive.hPad(page.width))
            Layout.rightMargin: Math.max(16, Responsive.hPad(page.width))
            Layout.topMargin: 12
            Layout.bottomMargin: 4
            visible: catalogue.error === "" && !catalogue.loading
            implicitHeight: summaryRow.implicitHeight + 28
            radius: 14
            color: AppColors.card
            border.color: AppColors.border
            RowLayout {
                id: summaryRow
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 14 }
                spacing: 0
                // Three fixed figures, not a Repeater over a list rebuilt at
                // each change of the summary: its delegates were destroyed
                // while the row laid them out.
                OptionFigure { index: 0; label: "Catalogue"; value: catalogue.resume.catalogue || ""; tone: AppColors.textPrimary; figureName: "resumeCatalogue" }
                OptionFigure { index: 1; label: "Marge potentielle"; value: catalogue.resume.marge || ""; tone: AppColors.success; figureName: "resumeMarge" }
                OptionFigure { index: 2; label: "Taux"; value: catalogue.resume.taux || ""; tone: AppColors.gold; figureName: "resumeTaux" }
            }
        }

        DevisChips {
            Layout.fillWidth: true
            prefix: "optionFilter_"
            model: [{ key: "", label: "Toutes" }].concat(catalogue.categories)
            selected: catalogue.categorie
            onPicked: (key) => catalogue.categorie = key
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator { anchors.centerIn: parent; visible: catalogue.loading; running: visible; Material.accent: AppColors.gold }
            Label {
                objectName: "optionsError"
                anchors.centerIn: parent
                width: parent.width - 40
                visible: catalogue.error !== ""
                textFormat: Text.PlainText
                text: catalogue.error
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: AppColors.error
            }
            Label {
                objectName: "optionsEmpty"
                anchors.centerIn: parent
                visible: !catalogue.loading && catalogue.error === "" && catalogue.cards.length === 0
                textFormat: Text.PlainText
                text: "Aucune option"
                color: AppColors.textMuted
            }
            ListView {
                id: cards
                objectName: "optionsList"
                anchors.fill: parent
                clip: true
                spacing: 10
                topMargin: 8
                bottomMargin: 100
                model: catalogue.cards
                ScrollBar.vertical: ScrollBar {}
                delegate: AbstractButton {
                    id: card
                    required property var modelData
                    required property int index
                    objectName: "optionCard_" + index
                    Accessible.name: modelData.nom
                    x: Responsive.hPad(cards.width)
                    width: cards.width - 2 * Responsive.hPad(cards.width)
                    implicitHeight: 68
                    onClicked: page.openForm(modelData.id)
                    background: Rectangle { radius: 12; color: AppColors.card; border.color: AppColors.border }
                    contentItem: RowLayout {
                        spacing: 12
                        Rectangle {
                            Layout.leftMargin: 12
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: 10
                            color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.12)
                            AppIcon { anchors.centerIn: parent; name: card.modelData.icone; size: 20; color: AppColors.gold }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { objectName: "optionNom"; Layout.fillWidth: true; textFormat: Text.PlainText; text: card.modelData.nom
                                    font.pixelSize: 14; font.bold: true; color: AppColors.textPrimary; elide: Text.ElideRight }
                            RowLayout {
                                spacing: 10
                                Label { textFormat: Text.PlainText; text: card.modelData.prix; font.pixelSize: 13
                                        font.weight: Font.DemiBold; color: AppColors.gold }
                                Label { objectName: "optionMarge"; textFormat: Text.PlainText; text: card.modelData.marge
                                        font.pixelSize: 11; color: AppColors.success }
                            }
                        }
                        AppIconButton {
                            id: more
                            objectName: "optionMenu_" + card.index
                            Accessible.name: "Plus d'actions"
                            Layout.rightMargin: 4
                            iconName: "more_vert"
                            iconColor: AppColors.textMuted
                            onClicked: menu.popup(more, 0, more.height)
                            AppMenu {
                                id: menu
                                AppMenuItem { objectName: "optionEdit_" + card.index; text: "Modifier"; onTriggered: page.openForm(card.modelData.id) }
                                AppMenuItem { objectName: "optionPos_" + card.index; text: "Ajouter au POS"; onTriggered: catalogue.ajouterAuPos(card.modelData.id) }
                                AppMenuItem { objectName: "optionDelete_" + card.index; text: "Supprimer"; tone: AppColors.error
                                              onTriggered: catalogue.supprimer(card.modelData.id) }
                            }
                        }
                    }
                }
            }
            AppButton {
                objectName: "newOptionButton"
                anchors { right: parent.right; bottom: parent.bottom; margins: 20 }
                iconName: "add"
                text: "Nouvelle option"
                onClicked: page.openForm("")
            }
        }
    }
}
