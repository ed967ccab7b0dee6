import QtQuick
import QtQuick.Controls
import Zelka.App

// One block of a guide, by its kind: a heading, a paragraph, a quotation
// box, a list row (marker, then the item's text) or the plain-text body of
// a guide without blocks. `columnWidth` is the reading column, centred.
Item {
    id: root
    property real columnWidth: width
    property string kind: ""
    property string marker: ""
    property var pieces: []
    // The block's text, for whoever checks what a guide shows.
    property string plainText: ""
    // A long block comes in parts: the gaps go around the whole block.
    property bool continued: false
    property bool continues: false

    readonly property bool isHeading: kind === "h2" || kind === "h3" || kind === "h4"
    readonly property real gapAbove: isHeading && !continued ? 8 : 0
    readonly property real gapBelow: continues ? 0
                                   : isHeading ? 8 : kind === "p" ? 12 : kind === "blockquote" ? 14
                                   : kind === "li" ? 8 : 0

    implicitHeight: gapAbove + loader.height + gapBelow

    Loader {
        id: loader
        x: (root.width - root.columnWidth) / 2
        y: root.gapAbove
        width: root.columnWidth
        sourceComponent: root.kind === "blockquote" ? quote : root.kind === "li" ? listRow : runOfText
    }

    Component {
        id: runOfText
        GuideText {
            pieces: root.pieces
            pixelSize: root.kind === "h2" ? 18 : root.isHeading ? 16 : 15
            weight: root.isHeading ? Font.ExtraBold : Font.Normal
            lineHeight: root.isHeading ? 1.3 : 1.6
        }
    }

    Component {
        id: quote
        Item {
            readonly property real padTop: root.continued ? 0 : 12
            height: padTop + quoteText.height + (root.continues ? 0 : 12)
            // Square on the bar's side, rounded on the right.
            Item {
                anchors.fill: parent
                clip: true
                Rectangle {
                    x: -10
                    width: parent.width + 10
                    height: parent.height
                    radius: 10
                    color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.08)
                }
            }
            Rectangle {
                width: 3
                height: parent.height
                color: AppColors.gold
            }
            GuideText {
                id: quoteText
                x: 17
                y: parent.padTop
                width: parent.width - 31
                pieces: root.pieces
                pixelSize: 14
                italic: true
                lineHeight: 1.5
            }
        }
    }

    Component {
        id: listRow
        Item {
            height: Math.max(itemText.height, marker.height + 1)
            Text {
                id: marker
                objectName: "guideMarker"
                x: 2
                y: 1
                width: 22
                text: root.marker
                textFormat: Text.PlainText
                color: AppColors.gold
                font.pixelSize: text === "•" ? 16 : 14
                font.bold: text !== "•"
                lineHeightMode: text === "•" ? Text.FixedHeight : Text.ProportionalHeight
                lineHeight: text === "•" ? 18 : 1.0
            }
            GuideText {
                id: itemText
                x: 24
                width: parent.width - 24
                pieces: root.pieces
            }
        }
    }
}
