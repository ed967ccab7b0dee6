import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Nouveau serveur": a name, a four-digit PIN, kept only as its salted
// hash, and whether the waiter is a manager. "Ajouter" does nothing until both are right, and closes the sheet
// once the waiter is stored: one waiter per opening.
BottomSheet {
    id: sheet
    objectName: "nouveauServeurSheet"
    title: "Nouveau serveur"

    required property PosHomeModel home

    function ouvrir() {
        nom.text = ""
        pin.text = ""
        manager.checked = false
        saisie.ouvrir()
        open()
        nom.input.forceActiveFocus()
    }

    SaisieUnique { id: saisie }

    Connections {
        target: sheet.home
        function onServeurAjoute() { sheet.close() }
    }

    AppTextField {
        id: nom
        objectName: "nomServeurField"
        width: parent.width
        label: "Nom du serveur"
        iconName: "person"
    }

    AppTextField {
        id: pin
        objectName: "pinServeurField"
        width: parent.width
        label: "Code PIN (4 chiffres)"
        iconName: "lock"
        password: true
        maximumLength: 4
        inputMethodHints: Qt.ImhDigitsOnly
        input.validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
        onAccepted: sheet.home.ajouterServeur(saisie, nom.text, pin.text, manager.checked)
    }

    Switch {
        id: manager
        objectName: "managerServeurSwitch"
        width: parent.width
        text: "Manager (remises et annulations)"
    }

    AppButton {
        objectName: "ajouterServeurButton"
        width: parent.width
        iconName: "check"
        text: "Ajouter"
        busy: sheet.home.busy || saisie.enCours
        onClicked: sheet.home.ajouterServeur(saisie, nom.text, pin.text, manager.checked)
    }
}
