import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelka.App

// The one dropdown of the app. Closed, it is boxed like AppTextField (an
// optional leading icon, the hint muted until a choice is made); open, its
// list is a card of the palette below the box, or above it when the window
// has no room below, never wider than the box: long choices end in "…".
//
//   AppComboBox {
//       objectName: "tarifType"
//       model: EspacesUi.tarifTypeOptions()
//       textRole: "label"
//       valueRole: "code"
//       currentIndex: -1
//       placeholder: "—"
//   }
//
// Each choice of the open list is "<objectName>Option_<index>".
ComboBox {
    id: combo

    property string placeholder: ""
    property string iconName: ""
    property bool hasError: false

    readonly property bool chosen: currentIndex >= 0

    implicitHeight: 48
    topInset: 0
    bottomInset: 0
    leftPadding: iconName !== "" ? 44 : 14
    rightPadding: 40
    font: AppTheme.bodyLarge
    displayText: chosen ? currentText : placeholder

    contentItem: Label {
        textFormat: Text.PlainText
        text: combo.displayText
        font: combo.font
        color: combo.chosen ? AppColors.textPrimary : AppColors.textMuted
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: AppIcon {
        x: combo.width - width - 12
        y: (combo.height - height) / 2
        name: "expand_more"
        size: 20
        color: combo.down ? AppColors.gold : AppColors.textMuted
        rotation: combo.popup.visible ? 180 : 0
    }

    background: Rectangle {
        radius: 12
        color: Qt.rgba(AppColors.textPrimary.r, AppColors.textPrimary.g, AppColors.textPrimary.b, 0.03)
        border.width: combo.activeFocus || combo.down || combo.hasError ? 2 : 1
        border.color: combo.hasError ? AppColors.error
                                     : combo.activeFocus || combo.down ? AppColors.gold : AppColors.border
        AppIcon {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            visible: combo.iconName !== ""
            name: combo.iconName
            size: 20
            color: combo.activeFocus || combo.down ? AppColors.gold : AppColors.textMuted
        }
    }

    delegate: ItemDelegate {
        id: option
        required property int index
        objectName: combo.objectName ? combo.objectName + "Option_" + index : ""
        Accessible.name: combo.textAt(option.index)
        width: ListView.view ? ListView.view.width : combo.width
        implicitHeight: 44
        leftPadding: 14
        rightPadding: 14
        highlighted: combo.highlightedIndex === index
        contentItem: Label {
            textFormat: Text.PlainText
            text: combo.textAt(option.index)
            font: combo.font
            color: option.index === combo.currentIndex ? AppColors.gold : AppColors.textPrimary
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            color: option.highlighted || option.hovered
                   ? Qt.rgba(AppColors.textPrimary.r, AppColors.textPrimary.g, AppColors.textPrimary.b,
                             option.down ? 0.12 : 0.06)
                   : "transparent"
        }
    }

    popup: Popup {
        objectName: combo.objectName ? combo.objectName + "List" : ""
        y: combo.height + 4
        width: combo.width
        // Kept inside the window; a long list scrolls.
        margins: 8
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding,
                         combo.Window.height > 0 ? combo.Window.height - 16 : 320)
        topPadding: 6
        bottomPadding: 6
        leftPadding: 0
        rightPadding: 0

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: combo.popup.visible ? combo.delegateModel : null
            currentIndex: combo.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}
        }

        background: Rectangle {
            color: AppColors.card
            radius: 12
            border.color: AppColors.border
        }
    }
}
