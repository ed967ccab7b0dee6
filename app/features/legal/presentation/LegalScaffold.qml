pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A legal text: the update line, then numbered sections.
PageScaffold {
    id: page
    property var sections: []

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(page.width)
            y: 24
            width: page.width - 2 * x
            spacing: 20

            Label {
                textFormat: Text.PlainText
                text: LegalTexts.updatedLine
                font: AppTheme.bodySmall
                color: AppColors.textMuted
            }
            Repeater {
                model: page.sections
                delegate: ColumnLayout {
                    id: legalSection
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 6
                    Label {
                        objectName: "legalSectionTitle"
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: legalSection.modelData.title
                        font.pixelSize: 16
                        font.weight: Font.Black
                        color: AppColors.textPrimary
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: legalSection.modelData.body
                        font: AppTheme.bodyLarge
                        color: AppColors.textMuted
                        lineHeight: 1.5
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }
    }
}
