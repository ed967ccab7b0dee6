import QtQuick
import QtQuick.Controls
import Zelka.App

// The one tool tip of the app: a small card of the palette over its item,
// kept inside the window.
//
//   AbstractButton { id: b; hoverEnabled: true
//       AppToolTip { visible: b.hovered; text: "Profil" } }
ToolTip {
    id: tip

    delay: 600
    margins: 8
    padding: 8
    leftPadding: 10
    rightPadding: 10
    font: AppTheme.bodySmall

    contentItem: Label {
        textFormat: Text.PlainText
        text: tip.text
        font: tip.font
        color: AppColors.textPrimary
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        color: AppColors.card
        radius: 8
        border.color: AppColors.border
    }
}
