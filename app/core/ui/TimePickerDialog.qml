import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// Picks a time of day, 24-hour, on two wheels. Keyboard: Up/Down turn the
// focused wheel, Tab goes to the other, Enter accepts, Escape cancels.
// Mouse: a click on a value picks it, the wheel turns the wheel under it
// one value a notch.
//
//   TimePickerDialog {
//       id: opening
//       hour: 18; minute: 30
//       onAccepted: (hour, minute) => venue.setOpening(hour, minute)
//   }
Popup {
    id: dialog
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    property int hour: 12
    property int minute: 0
    property string cancelText: "Annuler"
    property string okText: "OK"

    signal accepted(int hour, int minute)

    function twoDigits(n) { return (n < 10 ? "0" : "") + n }

    function accept() {
        hour = hours.currentIndex
        minute = minutes.currentIndex
        accepted(hour, minute)
        close()
    }

    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalScrim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 0

    // Straight to the values: setting the index alone spins the wheels there.
    function showValue(wheel, value) {
        wheel.currentIndex = value
        wheel.positionViewAtIndex(value, Tumbler.Center)
    }

    onAboutToShow: {
        showValue(hours, Math.max(0, Math.min(23, hour)))
        showValue(minutes, Math.max(0, Math.min(59, minute)))
        hours.forceActiveFocus()
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
        NumberAnimation { property: "scale"; from: 0.94; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }

    background: Rectangle {
        color: AppColors.card
        radius: 20
        border.color: AppColors.border
    }

    contentItem: ColumnLayout {
        spacing: 0
        implicitWidth: 280

        Keys.onReturnPressed: dialog.accept()
        Keys.onEnterPressed: dialog.accept()

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 88
            color: AppColors.gold
            radius: 20
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: parent.radius
                color: parent.color
            }
            Label {
                objectName: "timeHeadline"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: dialog.twoDigits(hours.currentIndex) + ":" + dialog.twoDigits(minutes.currentIndex)
                font.pixelSize: 40
                font.weight: Font.Bold
                color: "white"
            }
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: 200
            clip: true

            // The band the chosen values sit in.
            Rectangle {
                anchors.centerIn: parent
                width: 176
                height: 44
                radius: 12
                color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.12)
            }

            Row {
                anchors.centerIn: parent
                spacing: 8
                TimeWheel { id: hours; objectName: "hourTumbler"; model: 24 }
                Label {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: ":"
                    font.pixelSize: 26
                    font.weight: Font.Bold
                    color: AppColors.gold
                }
                TimeWheel { id: minutes; objectName: "minuteTumbler"; model: 60 }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 4
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "cancelButton"
                implicitWidth: 88
                variant: "text"
                text: dialog.cancelText
                onClicked: dialog.close()
            }
            AppButton {
                objectName: "okButton"
                implicitWidth: 88
                variant: "text"
                text: dialog.okText
                onClicked: dialog.accept()
            }
        }
    }

    component TimeWheel: Tumbler {
        id: wheel
        width: 72
        height: 200
        visibleItemCount: 5
        activeFocusOnTab: true

        // Turns one value per notch (120 eighths of a degree); a touchpad's
        // small steps add up to one.
        property real wheelRest: 0
        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: (event) => {
                wheel.wheelRest += event.angleDelta.y
                const steps = Math.trunc(wheel.wheelRest / 120)
                if (steps === 0)
                    return
                wheel.wheelRest -= steps * 120
                wheel.forceActiveFocus()
                // Up shows the earlier values, as on a printed dial.
                wheel.currentIndex = ((wheel.currentIndex - steps) % wheel.count + wheel.count) % wheel.count
            }
        }
        // Spelled out: an inline component does not wrap a delegate by itself.
        delegate: Component {
            Label {
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: { wheel.forceActiveFocus(); wheel.currentIndex = index }
                textFormat: Text.PlainText
                required property int index
                readonly property real distance: Math.abs(Tumbler.displacement)
                text: (index < 10 ? "0" : "") + index
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: distance < 0.5 ? 26 : 20
                font.weight: distance < 0.5 ? Font.Bold : Font.Normal
                color: distance < 0.5 ? AppColors.gold : AppColors.textPrimary
                opacity: 1 - Math.min(0.75, distance * 0.3)
                TapHandler {
                    onTapped: {
                        wheel.forceActiveFocus()
                        wheel.currentIndex = parent.index
                    }
                }
            }
        }
    }
}
