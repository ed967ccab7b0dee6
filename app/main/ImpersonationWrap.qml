import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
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

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Built only while shown, and by address: naming the bar's type here
        // would have the engine load its controls with this file.
        Loader {
            active: wrap.viewedName !== ""
            visible: active
            Layout.fillWidth: true
            source: "qrc:/qt/qml/Zelka/App/main/ImpersonationBar.qml"
        }

        // Built only while the device is offline.
        Loader {
            active: wrap.offline
            visible: active
            Layout.fillWidth: true
            sourceComponent: Component {
                Rectangle {
                    objectName: "offlineWrapBar"
                    implicitHeight: offlineText.implicitHeight + 12
                    color: "#B45309"

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 8
                        Image {
                            source: "qrc:/qt/qml/Zelka/App/core/ui/icons/cloud_off.svg"
                            sourceSize.width: 16
                            sourceSize.height: 16
                        }
                        Label {
                            id: offlineText
                            Layout.fillWidth: true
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
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
