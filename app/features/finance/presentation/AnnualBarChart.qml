pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelka.App

// The twelve months of a year: entries and expenses side by side, the shown
// month at full strength, dashed grid lines every quarter of the scale, the
// compact amount of a bar in its tooltip.
Item {
    id: chart
    property var months: []
    property int shownMonth: 1
    readonly property real scaleTop: FinanceUi.chartTop(months)
    readonly property real leftAxis: 36
    readonly property real bottomAxis: 22
    readonly property real plotHeight: height - bottomAxis
    readonly property real slot: (width - leftAxis) / 12
    readonly property var names: ["Jan", "Fév", "Mar", "Avr", "Mai", "Jun", "Jul", "Aoû", "Sep", "Oct", "Nov", "Déc"]

    Repeater {
        model: 5
        delegate: Item {
            id: grid
            required property int index
            readonly property real value: chart.scaleTop * index / 4
            y: chart.plotHeight - chart.plotHeight * index / 4
            width: chart.width
            Canvas {
                id: gridLine
                x: chart.leftAxis
                width: chart.width - chart.leftAxis
                height: 1
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.clearRect(0, 0, width, height)
                    ctx.strokeStyle = AppColors.border
                    ctx.lineWidth = 0.5
                    ctx.setLineDash([4, 4])
                    ctx.beginPath()
                    ctx.moveTo(0, 0.5)
                    ctx.lineTo(width, 0.5)
                    ctx.stroke()
                }
                Connections {
                    target: AppColors
                    function onIsDarkChanged() { gridLine.requestPaint() }
                }
            }
            Label {
                textFormat: Text.PlainText
                width: chart.leftAxis - 4
                y: -height / 2
                horizontalAlignment: Text.AlignRight
                text: FinanceUi.compact(grid.value)
                font.pixelSize: 9
                color: AppColors.textMuted
            }
        }
    }

    Repeater {
        model: 12
        delegate: Item {
            id: month
            required property int index
            readonly property var summary: chart.months.length > index ? chart.months[index] : ({})
            readonly property bool shown: index + 1 === chart.shownMonth
            x: chart.leftAxis + chart.slot * index
            width: chart.slot
            height: chart.height
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 0
                height: chart.plotHeight
                spacing: 2
                Repeater {
                    model: [ { key: "entrees", name: "Entrées", tone: AppColors.success }, { key: "sorties", name: "Sorties", tone: AppColors.error } ]
                    delegate: Item {
                        id: bar
                        required property var modelData
                        readonly property real value: FinanceUi.figure(month.summary, modelData.key)
                        width: 7
                        height: chart.plotHeight
                        // Rounded top corners only: the bar's foot is cut off below the axis.
                        Item {
                            objectName: "bar_" + (month.index + 1) + "_" + bar.modelData.key
                            anchors.bottom: parent.bottom
                            width: 7
                            height: Math.max(0, chart.plotHeight * bar.value / chart.scaleTop)
                            clip: true
                            Behavior on height { NumberAnimation { duration: 150 } }
                            Rectangle {
                                width: parent.width
                                height: parent.height + 3
                                radius: 3
                                color: bar.modelData.tone
                                opacity: month.shown ? 1 : 0.55
                            }
                            MouseArea {
                                id: hover
                                anchors.fill: parent
                                anchors.margins: -3
                                hoverEnabled: true
                            }
                            // Drawn in the chart, not as a popup: a popup left
                            // open by a hover would take the next click elsewhere.
                            Rectangle {
                                objectName: "barTip"
                                visible: hover.containsMouse || hover.pressed
                                z: 10
                                anchors.bottom: parent.top
                                anchors.bottomMargin: 4
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: tipText.implicitWidth + 12
                                height: tipText.implicitHeight + 8
                                radius: 6
                                color: AppColors.surface
                                border.color: AppColors.border
                                Label {
                                    id: tipText
                                    anchors.centerIn: parent
                                    textFormat: Text.PlainText
                                    text: bar.modelData.name + "\n" + FinanceUi.compact(bar.value) + " FCFA"
                                    horizontalAlignment: Text.AlignHCenter
                                    font.pixelSize: 10
                                    font.weight: Font.DemiBold
                                    color: bar.modelData.tone
                                }
                            }
                        }
                    }
                }
            }
            Label {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                y: chart.plotHeight + 5
                text: chart.names[month.index]
                font.pixelSize: 9
                font.weight: month.shown ? Font.ExtraBold : Font.Normal
                color: month.shown ? AppColors.gold : AppColors.textMuted
            }
        }
    }
}
