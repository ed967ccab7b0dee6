import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelka.App

// The one menu of the app (the ⋮ and scan menus): a card of the palette as
// wide as its longest entry, kept inside the window. Entries are AppMenuItem.
//
//   AppIconButton { id: more; iconName: "more_vert"; onClicked: menu.popup(more, 0, more.height) }
//   AppMenu { id: menu; AppMenuItem { text: "Tout effacer"; onTriggered: ... } }
Menu {
    id: menu
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    // The style's fixed width cut the longer entries.
    width: {
        let widest = 160
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth)
        }
        return widest + leftPadding + rightPadding
    }
    margins: 8
    topPadding: 6
    bottomPadding: 6
    leftPadding: 0
    rightPadding: 0

    delegate: AppMenuItem { Accessible.name: text }

    background: Rectangle {
        color: AppColors.card
        radius: 12
        border.color: AppColors.border
    }
}
