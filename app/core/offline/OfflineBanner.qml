import QtQuick
import QtQuick.Controls
import Zelka.App

// A thin amber bar while the device is offline.
Rectangle {
    id: banner
    objectName: "offlineBanner"
    readonly property bool offline: Shell.connectivity ? Shell.connectivity.offline : false

    width: parent ? parent.width : 0
    height: offline ? 26 : 0
    clip: true
    color: AppColors.warning

    Behavior on height { NumberAnimation { duration: 250 } }

    Row {
        anchors.centerIn: parent
        spacing: 6
        visible: banner.offline
        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/qt/qml/Zelka/App/core/ui/icons/cloud_off.svg"
            sourceSize.width: 14
            sourceSize.height: 14
        }
        Label {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "Mode hors-ligne — données en cache"
            color: "white"
            font.pixelSize: 12
        }
    }
}
