import QtQuick
import Zelka.App

// A bottom sheet the user resizes with its handle: it opens at
// `minHeightRatio` of the window, snaps to `maxHeightRatio` when pulled up
// past half-way, and closes when pulled well below its lowest height.
BottomSheet {
    resizable: true
    minHeightRatio: 0.5
    maxHeightRatio: 0.92
}
