import QtQuick
import Zelka.App

// Shows a screen known by its name; one that this version does not have yet
// shows as a titled placeholder.
Loader {
    id: loader
    property string screenName: ""
    property string title: ""
    property var properties: ({})

    function load() {
        if (screenName === "") {
            source = ""
            return
        }
        // A screen this version does not have yet shows as a titled placeholder.
        const props = Navigator.hasScreen(screenName) ? Object.assign({}, properties)
                                                      : { title: title !== "" ? title : (properties.title || "") }
        setSource(Navigator.screenUrl(screenName), props)
    }

    // The name and the properties change together when another screen is
    // asked for: the screen is built once, with both, not once per change.
    // Before the loader is complete its first load does that already.
    property bool completed: false
    property bool loadPending: false
    function loadOnce() {
        if (!completed || loadPending)
            return
        loadPending = true
        Qt.callLater(loader.loadAsked)
    }
    function loadAsked() {
        if (!loadPending)
            return
        loadPending = false
        load()
    }

    onScreenNameChanged: loadOnce()
    onPropertiesChanged: loadOnce()
    Component.onCompleted: {
        completed = true
        load()
    }
}
