import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Zelka.App

// A check box of the style whose mark the kit draws. The style's own mark is
// a picture file, and the first picture file the engine reads makes it bring
// up every image-format plug-in (PDF, JPEG 2000, GIF...): the sign-in screen,
// which has a check box and no picture, would pay for them at start.
//
//   AppCheckBox { checked: true; Material.accent: AppColors.gold }
CheckBox {
    id: box

    // Border of the empty box; a light panel in the dark theme sets its own.
    property color borderColor: Material.secondaryTextColor

    indicator: Rectangle {
        readonly property bool marked: box.checkState !== Qt.Unchecked

        implicitWidth: 18
        implicitHeight: 18
        x: box.text ? (box.mirrored ? box.width - width - box.rightPadding : box.leftPadding)
                    : box.leftPadding + (box.availableWidth - width) / 2
        y: box.topPadding + (box.availableHeight - height) / 2
        radius: 2
        color: marked ? box.Material.accentColor : "transparent"
        border.width: marked ? 0 : 2
        border.color: !box.enabled ? box.Material.hintTextColor
                                   : marked ? box.Material.accentColor : box.borderColor
        Behavior on color { ColorAnimation { duration: 100 } }

        AppIcon {
            anchors.centerIn: parent
            name: "check"
            size: 14
            color: "white"
            scale: box.checkState === Qt.Checked ? 1 : 0
            Behavior on scale { NumberAnimation { duration: 100 } }
        }

        Rectangle {
            anchors.centerIn: parent
            width: 12
            height: 3
            color: "white"
            scale: box.checkState === Qt.PartiallyChecked ? 1 : 0
        }

        Ripple {
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            width: 28
            height: 28
            z: -1
            anchor: box
            pressed: box.pressed
            active: box.enabled && (box.down || box.visualFocus || box.hovered)
            color: box.checked ? box.Material.highlightedRippleColor : box.Material.rippleColor
        }
    }
}
