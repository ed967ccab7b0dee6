import QtQuick
import QtQuick.Controls
import Zelka.App

// A round button that is just an icon: toolbar actions, pickers' arrows.
// Give it a `toolTip` when the icon alone may not say enough.
AbstractButton {
    id: button

    property string iconName
    property color iconColor: AppColors.textPrimary
    property real iconSize: 22
    property string toolTip: ""

    implicitWidth: 40
    implicitHeight: 40
    hoverEnabled: true
    // The icon says nothing to a screen reader: the tip's words do.
    Accessible.name: toolTip

    // A tap puts the tip away until the pointer leaves: it would sit under
    // the menu or sheet the tap opens.
    property bool tipDismissed: false
    onPressed: tipDismissed = true
    // The tip is made the first time the pointer comes over the button: a
    // list's cards have a button each, and a tip is a popup of its own.
    property AppToolTip tip: null
    onHoveredChanged: {
        if (!hovered)
            tipDismissed = false
        else if (!tip && toolTip !== "")
            tip = tipComponent.createObject(button)
    }
    Component {
        id: tipComponent
        AppToolTip {
            visible: button.toolTip !== "" && button.hovered && !button.tipDismissed
            text: button.toolTip
        }
    }

    background: Rectangle {
        radius: width / 2
        color: AppColors.textPrimary
        opacity: button.down ? 0.14 : button.hovered || button.visualFocus ? 0.07 : 0
    }

    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: button.iconName
            size: button.iconSize
            color: button.iconColor
            opacity: button.enabled ? 1 : 0.3
        }
    }
}
