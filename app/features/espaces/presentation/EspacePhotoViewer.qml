pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A space's photos full screen on black, swiped sideways, with the caption
// of the photo shown.
Rectangle {
    id: page
    objectName: "photoViewer"
    property var photos: []
    property int index: 0
    readonly property var current: photos[swipe.currentIndex] || ({})
    color: "black"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            AppIconButton { objectName: "backButton"; iconName: "arrow_back"; iconColor: "white"; toolTip: "Retour"; onClicked: Navigator.pop() }
            Label {
                objectName: "viewerTitle"
                textFormat: Text.PlainText
                text: (swipe.currentIndex + 1) + " / " + page.photos.length
                color: Qt.rgba(1, 1, 1, 0.54)
                font: AppTheme.appBarTitle
            }
        }
        SwipeView {
            id: swipe
            objectName: "photoSwipe"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            currentIndex: page.index
            Repeater {
                model: page.photos
                Item {
                    id: slide
                    required property var modelData
                    Image {
                        id: image
                        anchors.fill: parent
                        source: EspacesUi.photoSource(slide.modelData.url || "")
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        PinchHandler { target: image }
                    }
                    AppIcon { anchors.centerIn: parent; visible: image.status === Image.Error || image.source == ""; name: "image"; size: 24; color: AppColors.textMuted }
                }
            }
        }
    }

    Rectangle {
        objectName: "photoCaption"
        visible: (page.current.caption || "") !== ""
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 20; bottomMargin: 32 }
        implicitHeight: caption.implicitHeight + 20
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.6)
        Label { textFormat: Text.PlainText; id: caption; anchors.centerIn: parent; width: parent.width - 24; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WordWrap; text: page.current.caption || ""; color: "white" }
    }
    Keys.onEscapePressed: Navigator.pop()
}
