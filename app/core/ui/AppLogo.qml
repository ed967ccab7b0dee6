import QtQuick
import QtQuick.Controls
import Zelka.App

// The application's mark: "ZE" on a rounded orange square (white on the
// orange panels).
Rectangle {
    id: logo
    property real size: 48
    property bool inverted: false
    width: size
    height: size
    radius: size * 0.3
    color: inverted ? "white" : AppColors.gold
    Label {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: "ZE"
        color: logo.inverted ? "#FF6600" : "white"
        font.pixelSize: logo.size * 0.4
        font.weight: Font.ExtraBold
    }
}
