import QtQuick
import QtQuick.Controls
import Zelka.App

// Registers with unfinished orders, floating over every screen.
Rectangle {
    id: bubble
    objectName: "posFloatingBubble"
    visible: PosSessions.connecte && PosSessions.openCount > 0
    width: 56
    height: 56
    radius: 28
    x: parent ? parent.width - width - 16 : 0
    y: parent ? parent.height - height - 96 : 0
    color: AppColors.gold

    Label {
        anchors.centerIn: parent
        text: PosSessions.openCount
        color: "white"
        font.bold: true
    }

    DragHandler {}
}
