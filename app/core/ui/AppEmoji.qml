import QtQuick
import Zelka.App

// An emoji (or any short mark) drawn once and cached as an image, for the
// rows of a long list: a text holding a colour emoji is costly to lay out.
//
//   AppEmoji { text: "🍺"; size: 16 }
//
// A mark that has no colour form (a gear, a dish) is drawn in `color`, the
// text's colour by default; the colour is part of the address, as an icon's.
Image {
    property string text
    property real size: 16
    property color color: AppColors.textPrimary

    width: size
    height: size
    sourceSize.width: size
    sourceSize.height: size
    asynchronous: true
    source: text ? "image://emoji/" + encodeURIComponent(text) + "?size=" + Math.round(size)
                   + "&color=" + String(color).replace("#", "") : ""
}
