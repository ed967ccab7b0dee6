import QtQuick
import QtQuick.Controls
import Zelka.App

// One published guide: its title, then its body read from the guides'
// small HTML subset into plain styled text. A guide read once is shown
// from its stored copy when the network is gone.
PageScaffold {
    id: page
    objectName: "guideDetailScreen"
    property string slug: ""

    ProviderWatcher {
        id: guide
        provider: "guideDetailProvider"
        arg: page.slug
    }

    LoadingState {
        anchors.centerIn: parent
        visible: !guide.hasValue && !guide.hasError
    }

    Label {
        objectName: "guideUnavailable"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        visible: !guide.hasValue && guide.hasError
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Guide indisponible hors-ligne.\nReconnectez-vous pour le charger."
        color: AppColors.textMuted
    }

    ListView {
        id: list
        objectName: "guideBody"
        anchors.fill: parent
        visible: guide.hasValue
        clip: true
        topMargin: 18
        bottomMargin: 40
        readonly property real columnWidth: Math.min(width - 36, Responsive.listMaxWidth)
        model: GuideDocument {
            html: guide.hasValue ? guide.value : ""
        }
        ScrollBar.vertical: ScrollBar {}

        HeldAtStart { flickable: list }
        header: Item {
            width: list.width
            height: pageTitle.implicitHeight + 14
            Text {
                id: pageTitle
                objectName: "guidePageTitle"
                x: (list.width - list.columnWidth) / 2
                width: list.columnWidth
                text: page.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppColors.textPrimary
                font.pixelSize: 22
                font.weight: Font.ExtraBold
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1.2
            }
        }

        delegate: GuideBlock {
            required property var model
            required property int index
            objectName: "guideBlock_" + index
            width: list.width
            columnWidth: list.columnWidth
            kind: model.kind
            marker: model.marker
            pieces: model.pieces
            plainText: model.text
            continued: model.continued
            continues: model.continues
        }
    }
}
