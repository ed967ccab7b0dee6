import QtQuick
import Zelka.App

// An icon in a rounded square tinted with its own colour.
Rectangle {
    id: box
    property string iconName
    property color tint: AppColors.gold
    property real size: 40
    property real iconSize: size * 0.55

    implicitWidth: size
    implicitHeight: size
    radius: size / 4
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)

    AppIcon {
        anchors.centerIn: parent
        name: box.iconName
        color: box.tint
        size: box.iconSize
    }
}
