import QtQuick

// A list whose header grows above its rows (made a slice at a time on a
// first opening, a loading line giving way to the filters)
// stays at its start while nobody has moved it away: left alone, it
// opened scrolled into its own header, the header's top under the bar.
//
//   ListView { id: list; header: Item { ... }; HeldAtStart { flickable: list } }
QtObject {
    id: hold
    required property Flickable flickable
    // Whether the list showed its start when its origin last moved.
    property bool atStart: true

    function distance() { return Math.abs(flickable.contentY - flickable.originY) }
    // Once the list has laid out its new header: set meanwhile, the list's
    // own layout puts its old position back.
    function backToStart() {
        if (atStart && !flickable.moving)
            flickable.contentY = flickable.originY
    }

    readonly property Connections follower: Connections {
        target: hold.flickable
        function onContentYChanged() { hold.atStart = hold.distance() < 1 }
        function onOriginYChanged() {
            if (hold.atStart)
                Qt.callLater(hold.backToStart)
            else
                hold.atStart = hold.distance() < 1
        }
    }
}
