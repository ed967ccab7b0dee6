pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// While the first load runs: a progress line, a caption that changes every
// 3 s and a still outline of the page. After 30 s it gives way to the
// time-out view, which stays until a load ends.
Item {
    id: view
    objectName: "dashboardLoading"
    signal retry()

    DashboardLoading {
        id: loading
        objectName: "dashboardLoadingModel"
    }

    ProgressBar {
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: 3
        visible: !loading.timedOut
        indeterminate: true
        Material.accent: AppColors.gold
        background: Item { implicitHeight: 3 }
    }

    ResponsiveBody {
        anchors.fill: parent
        visible: !loading.timedOut
        maxWidth: Responsive.dashboardMaxWidth

        ColumnLayout {
            id: outline
            readonly property real pad: width < 600 ? 20 : 24
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 28
                Layout.leftMargin: outline.pad
                Layout.rightMargin: outline.pad
                spacing: 12
                Rectangle {
                    implicitWidth: 36
                    implicitHeight: 36
                    radius: 10
                    color: AppColors.gold
                    Label {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: "ZE"
                        color: "white"
                        font.pixelSize: 14
                        font.bold: true
                    }
                }
                // The new caption slides up into place while the old one fades.
                Item {
                    id: captionBox
                    property bool firstShown: true
                    Layout.fillWidth: true
                    implicitHeight: 22
                    clip: true
                    Label {
                        id: first
                        objectName: "loadingCaption"
                        textFormat: Text.PlainText
                        width: parent.width
                        text: loading.caption
                        font: AppTheme.bodyLarge
                        color: AppColors.textMuted
                    }
                    Label {
                        id: second
                        textFormat: Text.PlainText
                        width: parent.width
                        opacity: 0
                        font: AppTheme.bodyLarge
                        color: AppColors.textMuted
                    }
                    Connections {
                        target: loading
                        function onChanged() { captionBox.show(loading.caption) }
                    }
                    function show(text) {
                        const incoming = firstShown ? second : first
                        const outgoing = firstShown ? first : second
                        if (outgoing.text === text)
                            return
                        incoming.text = text
                        fadeIn.target = incoming
                        slideIn.target = incoming
                        fadeOut.target = outgoing
                        swap.restart()
                        firstShown = !firstShown
                    }
                    ParallelAnimation {
                        id: swap
                        NumberAnimation { id: fadeIn; property: "opacity"; from: 0; to: 1; duration: 350 }
                        NumberAnimation { id: slideIn; property: "y"; from: 12; to: 0; duration: 350; easing.type: Easing.OutCubic }
                        NumberAnimation { id: fadeOut; property: "opacity"; to: 0; duration: 350 }
                        onFinished: fadeOut.target.text = ""
                    }
                }
            }

            DashboardShimmer {
                Layout.fillWidth: true
                Layout.leftMargin: outline.pad
                Layout.rightMargin: outline.pad
                Layout.topMargin: 8
                implicitHeight: 56
            }
            GridLayout {
                Layout.fillWidth: true
                Layout.leftMargin: outline.pad
                Layout.rightMargin: outline.pad
                columns: 2
                columnSpacing: 12
                rowSpacing: 12
                Repeater {
                    model: 4
                    DashboardShimmer {
                        Layout.fillWidth: true
                        implicitHeight: 112
                        radius: 16
                    }
                }
            }
            DashboardShimmer {
                Layout.preferredWidth: 190
                Layout.leftMargin: outline.pad
                Layout.topMargin: 8
                implicitHeight: 20
                radius: 6
            }
            Repeater {
                model: 3
                DashboardShimmer {
                    Layout.fillWidth: true
                    Layout.leftMargin: outline.pad
                    Layout.rightMargin: outline.pad
                    implicitHeight: 76
                    radius: 14
                }
            }
            Item { Layout.fillHeight: true }
        }
    }

    ErrorView {
        objectName: "dashboardTimeout"
        anchors.fill: parent
        visible: loading.timedOut
        iconName: "wifi_off"
        title: loading.timeoutTitle
        message: "Vérifiez votre connexion et réessayez."
        onRetry: view.retry()
    }
}
