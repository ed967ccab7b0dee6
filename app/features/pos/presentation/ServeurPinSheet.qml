import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// "Sélectionnez votre profil": the waiter taking the register, confirmed by
// that waiter's PIN. The result goes to whoever opened the sheet (verified).
BottomSheet {
    id: sheet
    objectName: "serveurPinSheet"
    title: "Sélectionnez votre profil"

    property alias model: pins
    signal verified(string serveurId, string nom)

    ServeurPinModel {
        id: pins
        onVerifie: (serveurId, nom) => { sheet.close(); sheet.verified(serveurId, nom) }
    }

    Flickable {
        width: parent.width
        height: chips.implicitHeight
        contentWidth: chips.implicitWidth
        clip: true
        flickableDirection: Flickable.HorizontalFlick
        Row {
            id: chips
            spacing: 8
            Repeater {
                model: pins.noms
                AbstractButton {
                    id: chip
                    required property string modelData
                    required property int index
                    objectName: "serveurChip_" + index
                    readonly property bool selected: pins.selection === index
                    Accessible.name: modelData
                    implicitHeight: 40
                    implicitWidth: chipRow.implicitWidth + 28
                    onClicked: {
                        pins.choisir(index)
                        // The PIN is typed next: the keyboard goes to it.
                        keypad.forceActiveFocus()
                    }
                    background: Rectangle {
                        radius: 20
                        color: chip.selected ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.15) : AppColors.surface
                        border.color: chip.selected ? AppColors.gold : AppColors.border
                    }
                    contentItem: Item {
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 6
                            AppIcon { name: "person"; size: 18; color: chip.selected ? AppColors.gold : AppColors.textMuted; anchors.verticalCenter: parent.verticalCenter }
                            Label {
                                textFormat: Text.PlainText
                                text: chip.modelData
                                font.bold: chip.selected
                                color: chip.selected ? AppColors.gold : AppColors.textPrimary
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
            }
        }
    }

    PinKeypad {
        id: keypad
        objectName: "serveurPinKeypad"
        width: parent.width
        visible: pins.selection >= 0
        pad: pins.pad
        onDigit: (value) => pins.chiffre(value)
        onErase: pins.effacer()
    }

    Item { width: 1; height: 8 }
}
