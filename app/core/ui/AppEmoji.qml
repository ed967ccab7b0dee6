import QtQuick
import Zelka.App

// An emoji (or any short mark) drawn once and cached as an image, for the
// rows of a long list: a text holding a colour emoji is costly to lay out.
//
//   AppEmoji { text: "🍺"; size: 16 }
Image {
    property string text
    property real size: 16

    width: size
    height: size
    sourceSize.width: size
    sourceSize.height: size
    source: text ? "image://emoji/" + encodeURIComponent(text) + "?size=" + Math.round(size) : ""
}
