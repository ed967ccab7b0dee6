import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The monthly ledger: the month's totals, the year's chart, the month's
// transactions by day with a type filter; "+" records one, a tile opens it.
// (Not "ComponentBehavior: Bound": Qt 6.4's lists refuse to build a bound
// section title, in a context of their own, and show no day at all.)
PageScaffold {
    id: page
    objectName: "financeScreen"
    title: ""

    FinanceMonth { id: month }
    readonly property int annee: month.annee
    readonly property int mois: month.mois
    property string filtre: "TOUTES"
    readonly property bool currentMonth: month.current

    function refresh() { FinanceUi.refresh(page.annee, page.mois) }

    ProviderWatcher { id: transactions; provider: "financeTransactionsProvider"; arg: FinanceUi.monthArg(page.annee, page.mois) }
    ProviderWatcher { id: summary; provider: "financeSummaryProvider"; arg: FinanceUi.monthArg(page.annee, page.mois) }
    // The year's twelve summaries are asked for once the month's list is in:
    // asked together, they would hold the list back at the back end.
    property bool listRead: false
    Binding on listRead {
        when: transactions.hasValue || transactions.hasError
        value: true
        restoreMode: Binding.RestoreNone
    }
    ProviderWatcher { id: year; provider: page.listRead ? "annualSummaryProvider" : ""; arg: page.annee }

    // The month and its chevrons stand in the app bar's title place: a title
    // it is opened with (the hub gives its item's) would show under them.
    Binding { target: page; property: "title"; value: "" }
    RowLayout {
        parent: page
        y: 8
        height: 40
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 4
        z: 2
        AppIconButton {
            objectName: "previousMonth"
            iconName: "chevron_left"
            iconColor: AppColors.textPrimary
            toolTip: "Mois précédent"
            onClicked: month.previous()
        }
        Label {
            objectName: "monthTitle"
            textFormat: Text.PlainText
            text: FinanceUi.monthTitle(page.annee, page.mois)
            font: AppTheme.appBarTitle
            color: AppColors.textPrimary
            horizontalAlignment: Text.AlignHCenter
            Layout.minimumWidth: 140
        }
        AppIconButton {
            objectName: "nextMonth"
            iconName: "chevron_right"
            enabled: !page.currentMonth
            iconColor: page.currentMonth ? AppColors.border : AppColors.textPrimary
            toolTip: "Mois suivant"
            onClicked: month.next()
        }
    }

    PullToRefresh { anchors.fill: flick; flickable: flick; onRefresh: page.refresh() }

    // The month's transactions, a day's title above its own: only the
    // tiles in view (and a little beyond) are built, however long the month.
    ListView {
        id: flick
        objectName: "financeList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}
        readonly property real hPad: Responsive.hPad(width)
        spacing: 6
        model: FinanceTransactionsModel {
            id: list
            objectName: "financeTransactions"
            source: transactions
            filtre: page.filtre
        }

        // 16 px above the figures; the first day's title keeps 14 px from the filters.
        HeldAtStart { flickable: flick }
        header: Item {
            width: flick.width
            implicitHeight: column.implicitHeight + 22
            ColumnLayout {
                id: column
                x: flick.hPad
                y: 16
                width: flick.width - 2 * flick.hPad
                spacing: 14

                // A row with the cards' widths given, not a layout: on the first
                // opening the cards come one at a time after the row is laid
                // out, and a layout inside another, its size unchanged by them,
                // left them on top of each other.
                Row {
                    id: summaryRow
                    objectName: "summaryCards"
                    Layout.fillWidth: true
                    spacing: 8
                    // The colours by name: a model holding them would be read again
                    // at each step of a theme's fade, making the cards anew under a
                    // layout that lays them out at once when resized.
                    Repeater {
                        model: [
                            { key: "entrees", title: "Entrées", icon: "arrow_in", tone: "success" },
                            { key: "net", title: "Solde net", icon: "bar_chart", tone: "gold" },
                            { key: "sorties", title: "Sorties", icon: "arrow_forward", tone: "error" }
                        ]
                        delegate: Rectangle {
                            id: stat
                            required property var modelData
                            readonly property real value: FinanceUi.figure(summary.value, modelData.key)
                            readonly property color tone: modelData.key === "net" && value < 0 ? AppColors.error : AppColors[modelData.tone]
                            objectName: "stat_" + modelData.key
                            width: (summaryRow.width - 2 * summaryRow.spacing) / 3
                            implicitHeight: 86
                            radius: 12
                            color: summary.hasValue ? Qt.rgba(tone.r, tone.g, tone.b, 0.08) : AppColors.card
                            border.color: summary.hasValue ? Qt.rgba(tone.r, tone.g, tone.b, 0.2) : AppColors.border
                            ColumnLayout {
                                visible: summary.hasValue
                                anchors.fill: parent
                                anchors.margins: 10
                                spacing: 2
                                RowLayout {
                                    spacing: 4
                                    AppIcon { name: stat.modelData.icon; color: stat.tone; size: 14 }
                                    Label {
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        text: stat.modelData.title
                                        font: AppTheme.bodySmall
                                        color: stat.tone
                                        elide: Text.ElideRight
                                    }
                                }
                                Label {
                                    objectName: "statAmount"
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    // The balance keeps its sign: red alone says
                                    // nothing to a reader who cannot tell colours.
                                    text: FinanceUi.amount(stat.modelData.key === "net" ? stat.value : Math.abs(stat.value))
                                    font.pixelSize: 18
                                    font.bold: true
                                    color: stat.tone
                                    elide: Text.ElideRight
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    text: "FCFA"
                                    font: AppTheme.bodySmall
                                    color: AppColors.textMuted
                                }
                            }
                        }
                    }
                }

                AppCard {
                    Layout.fillWidth: true
                    ColumnLayout {
                        width: parent.width
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: "Évolution " + page.annee
                                font: AppTheme.titleMedium
                                color: AppColors.textPrimary
                            }
                            Rectangle { width: 8; height: 8; radius: 4; color: AppColors.success }
                            Label { textFormat: Text.PlainText; text: "Entrées"; font: AppTheme.bodySmall; color: AppColors.textMuted }
                            Rectangle { width: 8; height: 8; radius: 4; color: AppColors.error }
                            Label { textFormat: Text.PlainText; text: "Sorties"; font: AppTheme.bodySmall; color: AppColors.textMuted }
                        }
                        Item {
                            Layout.fillWidth: true
                            implicitHeight: 160
                            LoadingState { anchors.fill: parent; visible: !year.hasValue && year.loading }
                            Label {
                                anchors.centerIn: parent
                                visible: !year.hasValue && !year.loading
                                textFormat: Text.PlainText
                                text: "Données indisponibles"
                                color: AppColors.textMuted
                            }
                            AnnualBarChart {
                                objectName: "annualChart"
                                anchors.fill: parent
                                visible: year.hasValue
                                months: year.hasValue ? year.value : []
                                shownMonth: page.mois
                            }
                        }
                    }
                }

                Row {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: [ { key: "TOUTES", text: "Toutes" }, { key: "ENTREE", text: "Entrées" }, { key: "SORTIE", text: "Sorties" } ]
                        delegate: AbstractButton {
                            id: filterChip
                            required property var modelData
                            readonly property bool selected: page.filtre === modelData.key
                            objectName: "filter_" + modelData.key
                            Accessible.name: modelData.text
                            implicitHeight: 34
                            implicitWidth: filterLabel.implicitWidth + 28
                            onClicked: page.filtre = modelData.key
                            background: Rectangle {
                                radius: 17
                                color: filterChip.selected ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.15) : "transparent"
                                border.color: filterChip.selected ? AppColors.gold : AppColors.border
                            }
                            contentItem: Label {
                                id: filterLabel
                                textFormat: Text.PlainText
                                text: filterChip.modelData.text
                                font.bold: filterChip.selected
                                color: filterChip.selected ? AppColors.gold : AppColors.textMuted
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }
                }

                LoadingState {
                    Layout.fillWidth: true
                    Layout.topMargin: 40
                    implicitHeight: 48
                    visible: !transactions.hasValue && !transactions.hasError
                }
                ErrorView {
                    objectName: "transactionsError"
                    Layout.fillWidth: true
                    implicitHeight: 220
                    visible: transactions.hasError && !transactions.hasValue
                    iconName: "error"
                    title: "Erreur de chargement"
                    message: transactions.error
                    onRetry: page.refresh()
                }

                ColumnLayout {
                    objectName: "emptyTransactions"
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    visible: transactions.hasValue && list.count === 0
                    spacing: 6
                    AppIcon { Layout.alignment: Qt.AlignHCenter; name: "receipt"; size: 56; color: AppColors.border }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        textFormat: Text.PlainText
                        text: FinanceUi.emptyText(page.filtre)
                        font: AppTheme.titleMedium
                        color: AppColors.textMuted
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        textFormat: Text.PlainText
                        text: "Appuyez sur + pour en ajouter une"
                        font: AppTheme.bodySmall
                        color: AppColors.textMuted
                    }
                }

            }
        }

        section.property: "day"
        section.delegate: Label {
            required property string section
            x: flick.hPad
            width: flick.width - 2 * flick.hPad
            topPadding: 8
            bottomPadding: 6
            textFormat: Text.PlainText
            text: section.toUpperCase()
            font.pixelSize: 11
            font.bold: true
            font.letterSpacing: 0.8
            color: AppColors.textMuted
        }

        delegate: AbstractButton {
            id: tileButton
            required property string libelle
            required property string sous
            required property string montant
            required property bool entree
            required property var transaction
            readonly property color tone: entree ? AppColors.success : AppColors.error
            objectName: "transactionTile"
            Accessible.name: libelle + ", " + montant
            x: flick.hPad
            width: flick.width - 2 * flick.hPad
            implicitHeight: 64
            onClicked: page.openDetail(transaction)
            background: Rectangle {
                radius: 12
                color: tileButton.hovered ? Qt.darker(AppColors.card, 1.03) : AppColors.card
                border.color: AppColors.border
            }
            contentItem: RowLayout {
                spacing: 12
                Item { implicitWidth: 2 }
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 10
                    color: Qt.rgba(tileButton.tone.r, tileButton.tone.g, tileButton.tone.b, 0.1)
                    AppIcon {
                        anchors.centerIn: parent
                        name: tileButton.entree ? "arrow_in" : "arrow_forward"
                        color: tileButton.tone
                        size: 20
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: tileButton.libelle
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: AppColors.textPrimary
                        elide: Text.ElideRight
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: tileButton.sous
                        font: AppTheme.bodySmall
                        color: AppColors.textMuted
                        elide: Text.ElideRight
                    }
                }
                Label {
                    objectName: "tileAmount"
                    textFormat: Text.PlainText
                    text: tileButton.montant
                    font.bold: true
                    color: tileButton.tone
                }
                AppIcon { name: "chevron_right"; size: 16; color: AppColors.border }
                Item { implicitWidth: 2 }
            }
        }

        // The add button covers none of the last tiles.
        footer: Item { width: 1; height: 100 }
    }

    AbstractButton {
        id: addButton
        objectName: "addTransactionButton"
        Accessible.name: "Nouvelle transaction"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        width: 56
        height: 56
        onClicked: addSheet.createObject(page).open()
        background: Rectangle {
            radius: width / 2
            color: addButton.down ? Qt.darker(AppColors.gold, 1.15) : AppColors.gold
        }
        contentItem: Item {
            AppIcon { anchors.centerIn: parent; name: "add"; color: "white"; size: 26 }
        }
    }

    function openDetail(transaction) {
        detailSheet.createObject(page, { transaction: transaction }).open()
    }

    Component {
        id: addSheet
        AddTransactionSheet {
            onClosed: destroy()
        }
    }
    Component {
        id: detailSheet
        TransactionDetailSheet {
            onClosed: destroy()
        }
    }
}
