import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A section of the profile: its name in small muted text, then a rounded
// card that stacks its tiles.
ColumnLayout {
    id: section
    property string title: ""
    default property alias content: stack.data

    spacing: 8

    Label {
        textFormat: Text.PlainText
        Layout.leftMargin: 4
        text: section.title
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: AppColors.textMuted
    }

    AppCard {
        Layout.fillWidth: true
        padding: 0
        ColumnLayout {
            id: stack
            width: parent.width
            spacing: 0
        }
    }
}
