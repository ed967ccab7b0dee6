import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The frame of the signed-in app: the destinations of the member's role in
// a bottom bar (below 900 px) or a side bar that also lists the "Plus" hub.
// The frame and its destinations are made a slice at a time between frames:
// right after "Se connecter" the window keeps drawing (its spinner turns)
// while they are built, and the frame shows once every destination is made.
Item {
    id: screen
    objectName: "mainPage"
    readonly property bool wide: width >= 900
    // A hub screen shown in the right pane becomes a page of its own when
    // the window narrows (the pane goes with the side bar): the user keeps
    // what they were looking at, and its back arrow leads to the main screen.
    // While a page opened from it (a form) is on top, it waits until the
    // user comes back: pushed then, it never covers that page.
    onWideChanged: hubPaneToPage()
    StackView.onActivated: hubPaneToPage()
    function hubPaneToPage() {
        if (wide || mainModel.hubScreen === "" || StackView.status !== StackView.Active)
            return
        const screenName = mainModel.hubScreen
        const properties = mainModel.hubProperties
        mainModel.select(mainModel.currentIndex)
        Navigator.push(screenName, properties)
    }

    MainScreenModel {
        id: mainModel
    }

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }

    BusyIndicator {
        anchors.centerIn: parent
        implicitWidth: 32
        implicitHeight: 32
        visible: mainModel.roleLoading || !frame.visible
        running: visible
    }

    Loader {
        id: frame
        objectName: "mainScreen"
        anchors.fill: parent
        asynchronous: true
        sourceComponent: frameComponent
        // Shown once the role's destinations are all made; destinations made
        // again later (a module switched off) appear in a shown frame.
        readonly property bool ready: !mainModel.roleLoading && status === Loader.Ready && item.destinationsReady
        property bool readyOnce: false
        onReadyChanged: if (ready) readyOnce = true
        visible: readyOnce
    }

    Component {
        id: frameComponent

        RowLayout {
            id: shell
            readonly property bool destinationsReady: destinationsLoading === 0
            property int destinationsLoading: 0
            function countLoading() {
                let loading = 0
                for (let i = 0; i < destinationRepeater.count; ++i) {
                    const destination = destinationRepeater.itemAt(i)
                    if (!destination || destination.status === Loader.Loading)
                        ++loading
                }
                destinationsLoading = loading
            }
            // Made inside the frame's own slices, the destinations' loaders
            // come one by one after it: until then they count as loading.
            Component.onCompleted: countLoading()

            spacing: 0
            visible: !mainModel.roleLoading

            SideNav {
                visible: screen.wide
                Layout.fillHeight: true
                Layout.preferredWidth: 224
                destinations: mainModel.destinations
                // No item looks selected while a hub screen is open.
                currentIndex: mainModel.hubScreen !== "" ? -1 : mainModel.currentIndex
                sections: mainModel.destinations.some(d => d.label === "Plus") ? mainModel.hubSections : []
                badge: mainModel.caisseBadge
                onSelected: index => mainModel.select(index)
                onHubItemSelected: (screenName, properties) => mainModel.openHub(screenName, properties)
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                OfflineBanner { Layout.fillWidth: true }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    // Every destination stays alive while another is shown.
                    Item {
                        id: destinations
                        objectName: "destinationStack"
                        anchors.fill: parent
                        visible: !(screen.wide && mainModel.hubScreen !== "")
                        Repeater {
                            id: destinationRepeater
                            model: mainModel.destinations
                            onCountChanged: shell.countLoading()
                            onItemAdded: shell.countLoading()
                            onItemRemoved: shell.countLoading()
                            delegate: ScreenLoader {
                                required property var modelData
                                required property int index
                                anchors.fill: parent
                                visible: index === mainModel.currentIndex
                                asynchronous: true
                                screenName: modelData.screen
                                title: modelData.label
                                onStatusChanged: shell.countLoading()
                            }
                        }
                    }

                    // Built a slice at a time between frames: a long screen never
                    // holds the window still while it is made.
                    ScreenLoader {
                        objectName: "hubPane"
                        anchors.fill: parent
                        visible: screen.wide && mainModel.hubScreen !== ""
                        active: visible
                        asynchronous: true
                        screenName: mainModel.hubScreen
                        properties: mainModel.hubProperties
                    }
                }

                // Under the destinations, not above them: it comes and goes
                // with the queue, while the user works, and must not move a
                // screen's top bar under the finger.
                PendingSyncBar { Layout.fillWidth: true }

                BottomNavBar {
                    visible: !screen.wide
                    Layout.fillWidth: true
                    destinations: mainModel.destinations
                    currentIndex: mainModel.currentIndex
                    badge: mainModel.caisseBadge
                    onSelected: index => mainModel.select(index)
                }
            }
        }
    }

    Component.onCompleted: { Qt.callLater(mainModel.markShellConnected); UpdateService.checkAndPrompt(screen) }
}
