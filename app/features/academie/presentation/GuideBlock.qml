import QtQuick
import QtQuick.Controls
import Zelka.App

// One block of a guide, by its kind: a heading, a paragraph, a quotation
// box, a list row (marker, then the item's text) or the plain-text body of
// a guide without blocks. `columnWidth` is the reading column, centred.
Item {
    id: root
    property var block: ({})
    property real columnWidth: width
    readonly property string kind: block.kind || ""
    // The block's text, for whoever checks what a guide shows.
    readonly property string plainText: block.text || ""

    readonly property bool isHeading: kind === "h2" || kind === "h3" || kind === "h4"
    readonly property real gapAbove: isHeading ? 8 : 0
    readonly property real gapBelow: isHeading ? 8 : kind === "p" ? 12 : kind === "blockquote" ? 14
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
            pieces: root.block.pieces || []
            pixelSize: root.kind === "h2" ? 18 : root.isHeading ? 16 : 15
            weight: root.isHeading ? Font.ExtraBold : Font.Normal
            lineHeight: root.isHeading ? 1.3 : 1.6
        }
    }

    Component {
        id: quote
        Item {
            height: quoteText.height + 24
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
                y: 12
                width: parent.width - 31
                pieces: root.block.pieces || []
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
                text: root.block.marker || ""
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
                pieces: root.block.pieces || []
            }
        }
    }
}
