import QtQuick
import Zelka.App

// A line icon of the kit by name, in any colour:
//
//   AppIcon { name: "home"; color: AppColors.gold; size: 24 }
//
// The colour is part of the address, so each tint is drawn once and cached
// by the engine like any image.
Image {
    id: icon

    property string name
    property color color: AppColors.textPrimary
    property real size: 24

    width: size
    height: size
    sourceSize.width: size
    sourceSize.height: size
    fillMode: Image.PreserveAspectFit
    source: name ? "image://icons/" + name + "?color=" + String(color).replace("#", "") + "&size=" + Math.round(size) : ""
}
