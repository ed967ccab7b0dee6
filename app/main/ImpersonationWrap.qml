import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelka.App

// Above every screen: a red bar while an administrator views the app as
// another user, an amber one while the device is offline, both when both.
Item {
    id: wrap
    default property alias content: body.data

    readonly property string viewedName: Shell.impersonation ? Shell.impersonation.name : ""
    readonly property bool offline: Shell.connectivity ? Shell.connectivity.offline : false

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    // The bars, stacked from the top; the screens take the rest.
    Column {
        id: bars
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top

        // Built only while shown, and by address: naming the bar's type here
        // would have the engine load its controls with this file.
        Loader {
            active: wrap.viewedName !== ""
            visible: active
            width: parent.width
            source: "qrc:/qt/qml/Zelka/App/main/ImpersonationBar.qml"
        }

        // Built only while the device is offline.
        Loader {
            active: wrap.offline
            visible: active
            width: parent.width
            sourceComponent: Component {
                Rectangle {
                    objectName: "offlineWrapBar"
                    implicitHeight: offlineText.implicitHeight + 12
                    color: "#B45309"

                    Image {
                        id: offlineIcon
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        source: "qrc:/qt/qml/Zelka/App/core/ui/icons/cloud_off.svg"
                        sourceSize.width: 16
                        sourceSize.height: 16
                    }
                    Label {
                        id: offlineText
                        textFormat: Text.PlainText
                        anchors.left: offlineIcon.right
                        anchors.leftMargin: 8
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: "Mode hors-ligne — vos changements seront synchronisés au retour du réseau"
                        color: "white"
                    }
                }
            }
        }
    }

    Item {
        id: body
        anchors.top: bars.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
