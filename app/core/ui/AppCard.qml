import QtQuick
import QtQuick.Controls
import Zelka.App

// A card: the card colour, a hairline border and rounded corners. Put one
// child inside (a Column, a layout); the padding is the card's own.
Pane {
    id: card
    property real radius: 14
    property color borderColor: AppColors.border

    padding: 16
    background: Rectangle {
        color: AppColors.card
        radius: card.radius
        border.color: card.borderColor
        border.width: 1
    }
}
