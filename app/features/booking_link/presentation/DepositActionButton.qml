import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelka.App

// An outlined button in the colour of what it does to the money: green to
// release it, red to refund it. While the deposit's call runs it shows a
// spinner and takes no taps, so the money cannot be moved twice.
Button {
    id: button
    property string iconName: ""
    property color tone: AppColors.gold
    property bool busy: false

    enabled: !busy
    implicitHeight: 48
    topInset: 0
    bottomInset: 0
    leftPadding: 16
    rightPadding: 16
    font: AppTheme.titleMedium
    Material.elevation: 0

    background: Rectangle {
        radius: 12
        color: button.down ? Qt.rgba(button.tone.r, button.tone.g, button.tone.b, 0.16)
             : button.hovered ? Qt.rgba(button.tone.r, button.tone.g, button.tone.b, 0.08) : "transparent"
        border.width: 1.5
        border.color: Qt.rgba(button.tone.r, button.tone.g, button.tone.b, button.enabled ? 1 : 0.4)
    }

    // Sized by its only child, the row. Nothing in here has an id, so that
    // the control can defer making it.
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: 8
            BusyIndicator {
                objectName: button.objectName ? button.objectName + "Spinner" : ""
                anchors.verticalCenter: parent.verticalCenter
                visible: button.busy
                running: button.busy
                implicitWidth: 22
                implicitHeight: 22
                padding: 0
                Material.accent: button.tone
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: !button.busy && button.iconName !== ""
                name: button.iconName
                size: 18
                color: button.enabled ? button.tone : AppColors.textMuted
            }
            Label {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: button.enabled ? button.tone : AppColors.textMuted
                elide: Text.ElideRight
            }
        }
    }
}
