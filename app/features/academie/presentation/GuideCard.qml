import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One published guide: its title and summary, as plain text whatever the
// back end put in them. A tap opens the reader.
Rectangle {
    id: card
    Accessible.role: Accessible.Button
    Accessible.name: card.summary.title || ""
    Accessible.onPressAction: card.open()
    property var summary: ({})
    signal open()

    implicitHeight: row.implicitHeight + 28
    radius: 14
    color: hover.hovered ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.06) : AppColors.card
    border.color: AppColors.border

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12
        AppIcon { Layout.alignment: Qt.AlignVCenter; name: "book"; color: AppColors.gold; size: 24 }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "guideTitle"
                Layout.fillWidth: true
                text: card.summary.title || ""
                textFormat: Text.PlainText
                font.bold: true
                color: AppColors.textPrimary
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "guideExcerpt"
                Layout.fillWidth: true
                // An empty summary still takes its line.
                text: card.summary.excerpt || " "
                textFormat: Text.PlainText
                font: AppTheme.bodySmall
                color: AppColors.textMuted
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        AppIcon { Layout.alignment: Qt.AlignVCenter; name: "chevron_right"; color: AppColors.textMuted; size: 20 }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: card.open() }
}
