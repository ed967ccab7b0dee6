pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// One customer dispute: the claim, the thread with its attachments, and the
// reply box while open (the decision once closed). Opened from the list, a
// notification or a push message ("litige:<id>").
PageScaffold {
    id: page
    objectName: "disputeDetailScreen"
    saving: detail.sending

    property string disputeId: ""
    readonly property var shown: DisputesUi.detail(detail.dispute)
    title: detail.dispute === undefined ? "Litige" : shown.title

    DisputeDetailModel {
        id: detail
        disputeId: page.disputeId
        onSent: replyField.text = ""
    }

    function toneColor(tone) {
        return tone === "warning" ? AppColors.warning : tone === "success" ? AppColors.success
             : tone === "muted" ? AppColors.textMuted : AppColors.info
    }

    Label {
        objectName: "disputeError"
        anchors.centerIn: parent
        width: parent.width - 40
        visible: detail.error !== ""
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: detail.error
        color: AppColors.error
    }
    LoadingState { anchors.fill: parent; visible: detail.error === "" && detail.dispute === undefined }

    PullToRefresh { anchors.fill: flick; flickable: flick; visible: flick.visible; onRefresh: detail.reload() }
    Flickable {
        id: flick
        anchors.fill: parent
        visible: detail.error === "" && detail.dispute !== undefined
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Responsive.hPad(flick.width)
            y: 16
            width: flick.width - 2 * x
            spacing: 12

            AppCard {
                objectName: "disputeSummary"
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 6
                    StatusPill { text: page.shown.statusLabel; tone: page.toneColor(page.shown.tone) }
                    Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: page.shown.categoryLabel; font.bold: true; color: AppColors.textPrimary; wrapMode: Text.WordWrap }
                    Label { objectName: "demande"; Layout.fillWidth: true; textFormat: Text.PlainText; text: page.shown.demande; color: AppColors.textPrimary; wrapMode: Text.WordWrap }
                    Repeater {
                        model: page.shown.bookingLines
                        delegate: Label {
                            required property string modelData
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: modelData
                            color: AppColors.textMuted
                            wrapMode: Text.WordWrap
                        }
                    }
                    Label {
                        objectName: "replyDeadline"
                        Layout.fillWidth: true
                        visible: page.shown.replyExpected
                        textFormat: Text.PlainText
                        text: page.shown.deadline
                        color: AppColors.warning
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: "L’équipe Zelka décide après avoir entendu les deux parties."
                        font: AppTheme.bodySmall
                        color: AppColors.textMuted
                        wrapMode: Text.WordWrap
                    }
                }
            }

            SectionTitle { text: "Échanges" }
            Repeater {
                model: page.shown.messages
                delegate: Rectangle {
                    id: bubble
                    required property var modelData
                    readonly property bool mine: modelData.side === "mine"
                    objectName: "message_" + modelData.side
                    Layout.fillWidth: true
                    Layout.leftMargin: mine ? 40 : 0
                    Layout.rightMargin: mine ? 0 : 40
                    implicitHeight: bubbleColumn.implicitHeight + 20
                    radius: 12
                    color: mine ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.12)
                         : modelData.side === "guest" ? Qt.rgba(AppColors.info.r, AppColors.info.g, AppColors.info.b, 0.10) : AppColors.card
                    ColumnLayout {
                        id: bubbleColumn
                        x: 10
                        y: 10
                        width: parent.width - 20
                        spacing: 4
                        Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: bubble.modelData.header; font: AppTheme.bodySmall; color: AppColors.textMuted; elide: Text.ElideRight }
                        Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: bubble.modelData.body; color: AppColors.textPrimary; wrapMode: Text.WordWrap }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 6
                            visible: bubble.modelData.files.length > 0
                            Repeater {
                                model: bubble.modelData.files
                                delegate: AbstractButton {
                                    id: thumb
                                    required property var modelData
                                    objectName: "attachment"
                                    Accessible.name: "Pièce jointe"
                                    width: 72
                                    height: 60
                                    onClicked: DisputesUi.openAttachment(modelData.url)
                                    background: Rectangle {
                                        radius: 8
                                        color: AppColors.surface
                                        clip: true
                                        AppIcon { anchors.centerIn: parent; visible: thumb.modelData.pdf; name: "document"; size: 28; color: AppColors.error }
                                        Image {
                                            asynchronous: true
                                            anchors.fill: parent
                                            visible: !thumb.modelData.pdf
                                            source: thumb.modelData.pdf ? "" : thumb.modelData.url
                                            fillMode: Image.PreserveAspectCrop
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            AppCard {
                objectName: "composer"
                Layout.fillWidth: true
                visible: page.shown.open
                borderColor: page.shown.replyExpected ? AppColors.warning : AppColors.border
                ColumnLayout {
                    width: parent.width
                    spacing: 8
                    Label { textFormat: Text.PlainText; text: "Votre réponse"; font.bold: true; color: AppColors.textPrimary }
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: "Visible par le client et l’équipe Zelka. Restez factuel ; joignez des photos si utile."
                        font: AppTheme.bodySmall
                        color: AppColors.textMuted
                        wrapMode: Text.WordWrap
                    }
                    ScrollView {
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.min(Math.max(replyField.implicitHeight, 72), 170)
                        TextArea {
                            id: replyField
                            objectName: "replyField"
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            placeholderText: "Votre version des faits, la solution proposée…"
                            onTextChanged: if (length > 4000) remove(4000, length)
                        }
                    }
                    Label { Layout.alignment: Qt.AlignRight; textFormat: Text.PlainText; text: replyField.length + "/4000"; font: AppTheme.bodySmall; color: AppColors.textMuted }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 6
                        Repeater {
                            model: detail.photos
                            delegate: AppChip {
                                required property string modelData
                                required property int index
                                checkable: false
                                iconName: "close"
                                text: modelData.split("/").pop()
                                onClicked: detail.removePhoto(index)
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        AppButton {
                            objectName: "photosButton"
                            variant: "outlined"
                            iconName: "image"
                            text: "Photos (" + detail.photos.length + "/4)"
                            enabled: !detail.sending && detail.photos.length < 4
                            onClicked: detail.pick()
                        }
                        Item { Layout.fillWidth: true }
                        AppButton {
                            objectName: "sendReply"
                            iconName: "send"
                            text: "Envoyer"
                            busy: detail.sending
                            enabled: !detail.sending
                            onClicked: detail.send(replyField.text)
                        }
                    }
                    // The wait the back end asked for, while the reply waits to go again.
                    Label {
                        objectName: "replyProgress"
                        Layout.fillWidth: true
                        visible: detail.progress !== ""
                        textFormat: Text.PlainText
                        text: detail.progress
                        font: AppTheme.bodySmall
                        color: AppColors.textMuted
                        wrapMode: Text.WordWrap
                    }
                }
            }

            AppCard {
                objectName: "closedCard"
                Layout.fillWidth: true
                visible: !page.shown.open
                ColumnLayout {
                    width: parent.width
                    spacing: 6
                    Label { textFormat: Text.PlainText; text: "Litige clôturé"; font.bold: true; color: AppColors.textPrimary }
                    Label { Layout.fillWidth: true; visible: page.shown.decision !== ""; textFormat: Text.PlainText; text: page.shown.decision; color: AppColors.textPrimary; wrapMode: Text.WordWrap }
                    Label { Layout.fillWidth: true; visible: page.shown.note !== ""; textFormat: Text.PlainText; text: page.shown.note; color: AppColors.textMuted; wrapMode: Text.WordWrap }
                }
            }
        }
    }
}
