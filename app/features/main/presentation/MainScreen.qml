import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The frame of the signed-in app: the destinations of the member's role in
// a bottom bar (below 900 px) or a side bar that also lists the "Plus" hub.
Item {
    id: screen
    objectName: "mainScreen"
    readonly property bool wide: width >= 900
    // A hub screen shown in the right pane becomes a page of its own when
    // the window narrows (the pane goes with the side bar): the user keeps
    // what they were looking at, and its back arrow leads to the main screen.
    // While a page opened from it (a form) is on top, it waits until the
    // user comes back: pushed then, it never covers that page.
    onWideChanged: hubPaneToPage()
    StackView.onActivated: hubPaneToPage()
    function hubPaneToPage() {
        if (wide || model.hubScreen === "" || StackView.status !== StackView.Active)
            return
        const screenName = model.hubScreen
        const properties = model.hubProperties
        model.select(model.currentIndex)
        Navigator.push(screenName, properties)
    }

    MainScreenModel {
        id: model
    }

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }

    BusyIndicator {
        anchors.centerIn: parent
        implicitWidth: 32
        implicitHeight: 32
        visible: model.roleLoading
        running: visible
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        visible: !model.roleLoading

        SideNav {
            visible: screen.wide
            Layout.fillHeight: true
            Layout.preferredWidth: 224
            destinations: model.destinations
            // No item looks selected while a hub screen is open.
            currentIndex: model.hubScreen !== "" ? -1 : model.currentIndex
            sections: model.destinations.some(d => d.label === "Plus") ? model.hubSections : []
            badge: model.caisseBadge
            onSelected: index => model.select(index)
            onHubItemSelected: (screenName, properties) => model.openHub(screenName, properties)
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            OfflineBanner { Layout.fillWidth: true }
            PendingSyncBar { Layout.fillWidth: true }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                // Every destination stays alive while another is shown.
                StackLayout {
                    id: destinations
                    objectName: "destinationStack"
                    anchors.fill: parent
                    visible: !(screen.wide && model.hubScreen !== "")
                    currentIndex: model.currentIndex
                    Repeater {
                        model: model.destinations
                        delegate: ScreenLoader {
                            required property var modelData
                            screenName: modelData.screen
                            title: modelData.label
                        }
                    }
                }

                // Built a slice at a time between frames: a long screen never
                // holds the window still while it is made.
                ScreenLoader {
                    objectName: "hubPane"
                    anchors.fill: parent
                    visible: screen.wide && model.hubScreen !== ""
                    active: visible
                    asynchronous: true
                    screenName: model.hubScreen
                    properties: model.hubProperties
                }
            }

            BottomNavBar {
                visible: !screen.wide
                Layout.fillWidth: true
                destinations: model.destinations
                currentIndex: model.currentIndex
                badge: model.caisseBadge
                onSelected: index => model.select(index)
            }
        }
    }

    Component.onCompleted: { Qt.callLater(model.markShellConnected); UpdateService.checkAndPrompt(screen) }
}
