import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The booking alert over the whole window: a ringing emblem, the request,
// the seconds left of the ring, and the two answers. Always dark, whatever
// the theme: it must read as an interruption.
Item {
    id: page
    objectName: "bookingAlertScreen"

    property BookingAlertSession session: null
    // 0 → 1 every 900 ms; each ring takes it half a period apart.
    property real pulse: 0

    focus: true

    NumberAnimation on pulse {
        from: 0
        to: 1
        duration: 900
        loops: Animation.Infinite
        running: page.visible
    }

    Rectangle {
        anchors.fill: parent
        color: "#0B0E17"
    }

    // Clicks stop here: nothing behind the alert reacts.
    MouseArea {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(page.width - 48, 440)
        spacing: 0

        Item {
            Layout.alignment: Qt.AlignHCenter
            width: 220
            height: 220

            PulseRing { phase: page.pulse % 1 }
            PulseRing { phase: (page.pulse + 0.5) % 1 }

            Rectangle {
                anchors.centerIn: parent
                width: 110
                height: 110
                radius: 55
                gradient: Gradient {
                    orientation: Gradient.Vertical
                    GradientStop { position: 0; color: "#F4D27A" }
                    GradientStop { position: 1; color: "#C8962E" }
                }
                rotation: -45
                AppIcon {
                    anchors.centerIn: parent
                    rotation: 45
                    name: "bell_ring"
                    color: "#14110A"
                    size: 50
                }
            }
        }

        Label {
            objectName: "alertTitle"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.topMargin: 20
            text: page.session ? page.session.title : ""
            color: "white"
            font.pixelSize: 26
            font.weight: Font.ExtraBold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Label {
            objectName: "alertBody"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.topMargin: 10
            visible: text !== ""
            text: page.session ? page.session.body : ""
            color: "#B8BECC"
            font.pixelSize: 16
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 22
            implicitWidth: chip.implicitWidth + 28
            implicitHeight: 34
            radius: 17
            color: Qt.rgba(0.91, 0.72, 0.29, 0.12)
            border.color: Qt.rgba(0.91, 0.72, 0.29, 0.4)
            Label {
                id: chip
                objectName: "alertChip"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: page.session ? page.session.chipText : ""
                color: "#E8B84A"
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }

        Button {
            id: openButton
            objectName: "alertOpenButton"
            Accessible.name: "Voir la demande et répondre"
            Layout.fillWidth: true
            Layout.topMargin: 30
            implicitHeight: 54
            topInset: 0
            bottomInset: 0
            hoverEnabled: true
            onClicked: if (page.session) page.session.respond(true)

            background: Rectangle {
                radius: 14
                color: openButton.down ? Qt.darker("#E8B84A", 1.12) : openButton.hovered ? Qt.lighter("#E8B84A", 1.06) : "#E8B84A"
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 10
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "calendar"
                        color: "black"
                        size: 20
                    }
                    Label {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Voir la demande et répondre"
                        color: "black"
                        font.pixelSize: 16
                        font.weight: Font.Bold
                    }
                }
            }
        }

        Button {
            id: laterButton
            objectName: "alertLaterButton"
            Accessible.name: "Plus tard (couper la sonnerie)"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            flat: true
            hoverEnabled: true
            onClicked: if (page.session) page.session.respond(false)
            background: Rectangle {
                radius: 12
                color: laterButton.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
            }
            contentItem: Label {
                textFormat: Text.PlainText
                text: "Plus tard (couper la sonnerie)"
                color: "#9AA1B2"
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    // Every back action (keys, the mouse's back button) counts as "later";
    // the app root calls it.
    function back() { if (page.session) page.session.respond(false) }
    Keys.onEscapePressed: page.back()
    Keys.onBackPressed: page.back()
    Component.onDestruction: if (page.session) page.session.pageClosed()
}
