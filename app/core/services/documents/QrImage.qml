import QtQuick
import Zelka.App

// The QR code of `text`, black on white with its light margin, sharp at any
// size:
//
//   QrImage { text: link.url; size: 170 }
Image {
    property string text: ""
    property real size: 170

    width: size
    height: size
    sourceSize.width: size * Screen.devicePixelRatio
    sourceSize.height: size * Screen.devicePixelRatio
    fillMode: Image.PreserveAspectFit
    smooth: false
    cache: true
    source: text ? Documents.qrSource(text) : ""
}
