import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The red bar while an administrator views the app as another user.
Rectangle {
    id: bar
    objectName: "impersonationBar"
    readonly property string viewedName: Shell.impersonation ? Shell.impersonation.name : ""

    implicitHeight: 40
    color: "#C0392B"

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 8
        Image {
            source: "qrc:/qt/qml/Zelka/App/core/ui/icons/eye.svg"
            sourceSize.width: 18
            sourceSize.height: 18
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Vous voyez comme " + bar.viewedName
            color: "white"
            font.bold: true
            elide: Text.ElideRight
        }
        AppButton {
            objectName: "quitImpersonationButton"
            Layout.preferredHeight: 32
            variant: "text"
            tone: "white"
            text: "Quitter"
            onClicked: Shell.impersonation.quitter()
        }
    }
}
