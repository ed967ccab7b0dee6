import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelka.App

// A centred spinner in the accent, for a page whose data is on its way.
Item {
    id: state
    property string caption: ""

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 12

        BusyIndicator {
            objectName: "loadingSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            running: state.visible
            Material.accent: AppColors.gold
        }
        Label {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            visible: state.caption !== ""
            text: state.caption
            font: AppTheme.bodyMedium
            color: AppColors.textMuted
        }
    }
}
