import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// What an administration read shows before its data: a spinner while the
// first answer is awaited, then, on failure, "Erreur : <error>" in the
// error colour with "Réessayer" (which reloads the provider).
Item {
    id: view
    property var watcher: null
    property string prefix: "Erreur : "
    property bool retryable: true
    readonly property bool active: watcher !== null && !watcher.hasValue
    visible: active
    implicitHeight: 160

    BusyIndicator {
        objectName: "adminLoading"
        anchors.centerIn: parent
        running: view.active && !view.watcher.hasError
        visible: running
    }
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        visible: view.active && view.watcher.hasError
        spacing: 8
        Label {
            objectName: "adminLoadError"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: view.watcher ? view.prefix + view.watcher.error : ""
            color: AppColors.error
            font: AppTheme.bodyMedium
            wrapMode: Text.WordWrap
        }
        AppButton {
            objectName: "adminRetryButton"
            Layout.alignment: Qt.AlignHCenter
            visible: view.retryable
            variant: "text"
            text: "Réessayer"
            onClicked: view.watcher.refresh()
        }
    }
}
