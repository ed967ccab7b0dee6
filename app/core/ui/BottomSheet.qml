import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelka.App

// A modal sheet that rises from the bottom of the window: a drag handle, a
// title (with an icon when given), the content, and an optional full-width primary button. A tap
// outside, Escape or a pull down on the handle closes it; a sheet `keptOpen`
// closes only by its own buttons or Escape; a sheet `saving` (by default
// while its primary button is busy) by none of them until its save has its
// answer. Like every sheet and prompt, it
// takes no press from elsewhere in its first half second (StrayPresses).
//
//   BottomSheet {
//       id: sheet
//       title: "Nouvelle table"
//       primaryText: "Enregistrer"
//       primaryBusy: saving
//       onPrimaryClicked: save()
//       AppTextField { width: parent.width; label: "Nom" }
//   }
//
// With `resizable` (see DraggableSheet) the handle also moves the sheet
// between `minHeightRatio` and `maxHeightRatio` of the window height.
Popup {
    id: sheet
    // The window's overlay holds it, outside the app root: the theme and
    // the accent are given again, or its controls take Material's own.
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.primary: AppColors.gold
    Material.foreground: AppColors.textPrimary

    property string title: ""
    // An icon before the title, in its own colour (none by default).
    property string titleIcon: ""
    property color titleIconColor: AppColors.textPrimary
    default property alias content: body.data
    property string primaryText: ""
    property bool primaryBusy: false
    property bool primaryEnabled: true
    property bool resizable: false
    property real minHeightRatio: 0.4
    property real maxHeightRatio: 0.9
    // What it shows must not go before it was taken (the codes a guest
    // must receive): neither a tap outside nor a pull on the handle closes it.
    property bool keptOpen: false
    // Its form's save runs (see Navigator.retourPermis); a sheet whose save
    // goes by another button says so itself.
    property bool saving: primaryBusy
    // The sheet's share of the window height while resizable.
    property real heightRatio: minHeightRatio
    // 0 when in place, 1 when just below the window; the open and close
    // animations and a pull on the handle move it.
    property real slide: 0

    signal primaryClicked()

    readonly property real hostHeight: parent ? parent.height : 0
    readonly property real fittedHeight: Math.min(implicitHeight, hostHeight * maxHeightRatio)

    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalScrim {}
    focus: true
    closePolicy: saving ? Popup.NoAutoClose
                        : keptOpen ? Popup.CloseOnEscape : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    padding: 0
    width: parent ? Math.min(parent.width, 640) : 0
    height: resizable ? hostHeight * heightRatio : fittedHeight
    x: parent ? (parent.width - width) / 2 : 0
    y: hostHeight - height * (1 - slide)

    onAboutToShow: heightRatio = minHeightRatio

    // Escape while saving closes nothing: the user is told why, wherever
    // the focus stands (a field disabled while it saves holds none).
    Shortcut {
        enabled: sheet.visible && sheet.saving
        sequences: [StandardKey.Cancel, "Back"]
        context: Qt.WindowShortcut
        onActivated: Navigator.retourPermis(sheet)
    }

    Behavior on heightRatio {
        enabled: !handleArea.pressed
        NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
    }

    enter: Transition {
        NumberAnimation { property: "slide"; from: 1; to: 0; duration: 220; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "slide"; from: sheet.slide; to: 1; duration: 180; easing.type: Easing.InCubic }
    }

    background: Rectangle {
        color: AppColors.card
        radius: 20
        // Square bottom corners: the sheet sits on the window edge.
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: parent.radius
            color: parent.color
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        Item {
            id: handle
            objectName: "sheetHandle"
            Layout.fillWidth: true
            implicitHeight: 28

            Rectangle {
                anchors.centerIn: parent
                width: 40
                height: 4
                radius: 2
                color: AppColors.textMuted
                opacity: 0.5
            }

            MouseArea {
                id: handleArea
                property real pressY: 0
                property real pressRatio: 0
                anchors.fill: parent
                cursorShape: sheet.resizable ? Qt.SizeVerCursor : Qt.OpenHandCursor
                preventStealing: true
                onPressed: (mouse) => {
                    pressY = mapToItem(null, mouse.x, mouse.y).y
                    pressRatio = sheet.heightRatio
                }
                onPositionChanged: (mouse) => sheet.followPull(mapToItem(null, mouse.x, mouse.y).y - pressY, pressRatio)
                onReleased: sheet.settle()
                onCanceled: sheet.settle()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 12
            visible: sheet.title !== ""
            spacing: 10

            AppIcon {
                objectName: "sheetTitleIcon"
                visible: sheet.titleIcon !== ""
                name: sheet.titleIcon
                color: sheet.titleIconColor
                size: 24
            }

            Label {
                objectName: "sheetTitle"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: sheet.title
                font: AppTheme.titleLarge
                color: AppColors.textPrimary
                elide: Text.ElideRight
            }
        }

        Flickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: body.implicitHeight
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: contentHeight > height
            ScrollBar.vertical: ScrollBar { policy: flick.contentHeight > flick.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

            Column {
                id: body
                x: 20
                width: flick.width - 40
                spacing: 12
            }
        }

        AppButton {
            objectName: "sheetPrimaryButton"
            Layout.fillWidth: true
            Layout.margins: 20
            Layout.topMargin: 16
            visible: sheet.primaryText !== ""
            text: sheet.primaryText
            busy: sheet.primaryBusy
            enabled: sheet.primaryEnabled
            onClicked: sheet.primaryClicked()
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: 16
            visible: sheet.primaryText === ""
        }
    }

    // A pull of `dy` pixels (down is positive) from the press position.
    function followPull(dy, pressRatio) {
        if (resizable && hostHeight > 0)
            heightRatio = Math.max(minHeightRatio * 0.6, Math.min(maxHeightRatio, pressRatio - dy / hostHeight))
        else if (height > 0)
            slide = Math.max(0, dy / height)
    }

    // Back to the nearest resting height, or closed past the lowest one.
    function settle() {
        if (resizable) {
            if (heightRatio < minHeightRatio - 0.1 && !keptOpen && Navigator.retourPermis(sheet))
                close()
            else
                heightRatio = heightRatio - minHeightRatio < maxHeightRatio - heightRatio ? minHeightRatio : maxHeightRatio
        } else if (slide > 0.25 && !keptOpen && Navigator.retourPermis(sheet)) {
            close()
        } else {
            slide = 0
        }
    }
}
