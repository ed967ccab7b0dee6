import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelka.App

// Pull-to-refresh for a list: pulled down past `threshold` at its top and
// released, it shows a spinner and emits `refresh()`; the page sets
// `refreshing` back to false when its data is in.
//
// Around the list:
//   PullToRefresh {
//       anchors.fill: parent
//       refreshing: orders.loading
//       onRefresh: orders.reload()
//       ListView { anchors.fill: parent; model: orders }
//   }
// Or on top of it:
//   PullToRefresh { anchors.fill: list; flickable: list; onRefresh: ... }
Item {
    id: root

    property Flickable flickable: null
    property bool refreshing: false
    property real threshold: 72
    default property alias content: holder.data
    // How far the list is pulled past its top now, and at most during the
    // current drag: the list starts springing back as the finger lifts.
    readonly property real pull: flickable && flickable.dragging ? Math.max(0, -flickable.verticalOvershoot) : 0
    property real peakPull: 0

    signal refresh()

    function findFlickable() {
        for (let i = 0; i < holder.children.length; ++i) {
            if (holder.children[i].verticalOvershoot !== undefined)
                return holder.children[i]
        }
        return null
    }

    Component.onCompleted: {
        if (!flickable)
            flickable = findFlickable()
    }

    onPullChanged: peakPull = Math.max(peakPull, pull)

    Connections {
        target: root.flickable
        function onDraggingChanged() {
            if (root.flickable.dragging) {
                root.peakPull = 0
                return
            }
            if (root.peakPull >= root.threshold && !root.refreshing) {
                root.refreshing = true
                root.refresh()
            }
            root.peakPull = 0
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        id: bubble
        objectName: "refreshIndicator"
        readonly property real progress: Math.min(1, root.pull / root.threshold)
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.refreshing ? 16 : Math.min(root.pull, root.threshold * 1.25) - height
        z: 10
        width: 40
        height: 40
        radius: 20
        visible: root.refreshing || root.pull > 0
        color: AppColors.card
        border.color: AppColors.border

        Behavior on y {
            enabled: !root.flickable || !root.flickable.dragging
            NumberAnimation { duration: 150 }
        }

        AppIcon {
            anchors.centerIn: parent
            visible: !root.refreshing
            name: "refresh"
            size: 22
            color: AppColors.gold
            opacity: 0.4 + 0.6 * bubble.progress
            rotation: bubble.progress * 270
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: root.refreshing
            running: root.refreshing
            implicitWidth: 28
            implicitHeight: 28
            padding: 0
            Material.accent: AppColors.gold
        }
    }
}
