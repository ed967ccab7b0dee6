import QtQuick

// The shade behind a modal popup, black in both palettes: the style's own
// shade for its dark theme is a light grey, which washed the dark screen
// out behind every dialog and sheet instead of setting it back.
//   Popup { modal: true; Overlay.modal: ModalScrim {} }
Rectangle {
    color: Qt.rgba(0, 0, 0, 0.54)
    Behavior on opacity { NumberAnimation { duration: 150 } }
}
