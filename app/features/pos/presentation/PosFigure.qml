import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One figure of a card: its value above a one-line caption.
Column {
    id: figure
    property string value: ""
    property string caption: ""
    property bool large: false
    spacing: 2

    Label {
        textFormat: Text.PlainText
        width: figure.width
        text: figure.value
        font.pixelSize: figure.large ? 20 : 16
        font.bold: true
        color: AppColors.textPrimary
        elide: Text.ElideRight
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 11
    }
    Label {
        textFormat: Text.PlainText
        width: figure.width
        text: figure.caption
        font.pixelSize: 12
        color: AppColors.textMuted
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
