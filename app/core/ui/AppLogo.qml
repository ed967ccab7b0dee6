import QtQuick
import QtQuick.Controls
import Zelka.App

// The application's mark: "ZE" on a rounded orange square (white on the
// orange panels).
Rectangle {
    property real size: 48
    property bool onAccent: false
    width: size
    height: size
    radius: size * 0.3
    color: onAccent ? "white" : AppColors.gold
    Label {
        anchors.centerIn: parent
        text: "ZE"
        color: parent.onAccent ? "#FF6600" : "white"
        font.pixelSize: parent.size * 0.4
        font.weight: Font.ExtraBold
    }
}
