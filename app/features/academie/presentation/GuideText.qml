import QtQuick
import Zelka.App

// A run of styled words from a guide, laid out as plain Text items: each
// word (with the blanks after it) is one unbreakable piece, made of
// fragments when its style changes midway, and a line break in the text is
// a forced break here. No text of a guide is ever read as markup.
Flow {
    id: flow
    property var pieces: []
    property int pixelSize: 15
    property int weight: Font.Normal
    property bool italic: false
    property color color: AppColors.textPrimary
    // As a multiple of the font size: every line of the run is that tall,
    // whatever the font's own ascent and descent.
    property real lineHeight: 1.6
    readonly property int linePixels: Math.round(pixelSize * lineHeight)

    Repeater {
        model: flow.pieces
        delegate: Row {
            id: piece
            required property var modelData
            width: modelData.lineBreak ? flow.width : implicitWidth
            height: modelData.lineBreak ? (modelData.blankLine ? flow.linePixels : 0)
                                        : implicitHeight

            Repeater {
                model: piece.modelData.frags
                delegate: Text {
                    id: fragment
                    required property var modelData
                    width: Math.min(implicitWidth, flow.width)
                    text: modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font.pixelSize: flow.pixelSize
                    font.weight: modelData.bold ? Font.Bold : flow.weight
                    font.italic: flow.italic || modelData.italic
                    font.underline: modelData.link
                    color: modelData.link ? AppColors.gold : flow.color
                    lineHeightMode: Text.FixedHeight
                    lineHeight: flow.linePixels
                    // A link shows as one, and tapping it does nothing: the
                    // guide's addresses are never followed.
                }
            }
        }
    }
}
