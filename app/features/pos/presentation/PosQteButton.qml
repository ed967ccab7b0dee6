import QtQuick
import QtQuick.Controls
import Zelka.App

// The small square minus / plus button of a cart line.
AbstractButton {
    id: button
    property string iconName: "add"
    Accessible.name: iconName === "add" ? "Augmenter la quantité" : "Diminuer la quantité"
    implicitWidth: 26
    implicitHeight: 26
    hoverEnabled: true
    background: Rectangle {
        radius: 7
        color: button.down || button.hovered ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.16)
                                             : AppColors.surface
        border.color: AppColors.border
    }
    contentItem: Item {
        AppIcon { anchors.centerIn: parent; name: button.iconName; size: 16; color: AppColors.textPrimary }
        Label {
            textFormat: Text.PlainText
            // The kit has no minus icon: a plain dash reads the same.
            anchors.centerIn: parent
            visible: button.iconName === ""
            text: "−"
            font.pixelSize: 18
            font.bold: true
            color: AppColors.textPrimary
        }
    }
}
