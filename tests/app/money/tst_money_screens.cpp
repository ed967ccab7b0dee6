// The money screens against the local back end: the ledger with a year of
// transactions, recording and deleting one (sent once), the wallet and its
// withdrawal (sent once), the receiving account, the deposits, the report
// of the device's sales, and the disputes with their attachments opened
// only over https or on a loopback address.
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "../documents/fake_launcher.h"
#include "await.h"
#include "core/money/money_api.h"
#include "core/navigation/navigator.h"
#include "core/offline/offline_queue.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/theme/formats.h"
#include "core/time/app_clock.h"
#include "core/time/day_watcher.h"
#include "fake_preferences.h"
#include "features/disputes/data/disputes.h"
#include "features/finance/data/finance_data.h"
#include "features/finance/data/finance_screen.h"
#include "features/payout/data/payout_screens.h"
#include "features/pos/data/pos_storage.h"
#include "kit_looks.h"
#include "screen_driver.h"
#include "screen_test.h"

// Plays the money screens by taps and keys in a real window, and checks both what they show and
// which requests reach the local back end. The session, the window and the back end's data last
// for the whole run, and the functions run in the order they are written, so later ones meet what
// earlier ones left. Hence the request counts and figures compared with a value taken just before.
// Delayed, held or lost answers keep an in-between state long enough to act in it. server.reset()
// drops the scripts and the request log, not the data.
class MoneyScreensTest : public ScreenTest {
    Q_OBJECT
    FakeLauncher *launcher = nullptr;

  public:
    MoneyScreensTest() : ScreenTest(QStringLiteral("money")) {}

  private:
    // Pushes the page, then waits up to ten seconds for `shown`, an item of that page, since the
    // page may have to be built and its data fetched. A timeout leaves only this helper; the
    // calling test goes on to its next line.
    void open(const QString &screen, const QString &shown, const QVariantMap &properties = {}) {
        Navigator::instance()->push(screen, properties);
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(shown), 10000);
    }
    // A fixed pause after the pop, with no condition to wait on, gives the page time to leave
    // before the next step.
    void back() {
        Navigator::instance()->pop();
        QTest::qWait(300);
    }
    // Counts since the last reset of the log, so it can include requests of earlier functions.
    // Callers take the count before an action and compare it with one more after.
    int requestsTo(const QString &method, const QString &path) {
        return int(server.requestBodies(method, path).size());
    }
    // The ledger's tile of the transaction `libelle`, built and shown.
    QQuickItem *tileOf(const QString &libelle) {
        // Walks the tree of items from the window's root with a stack instead of recursion. A null
        // result means that no such tile is built and visible, which is also the case of a row
        // scrolled far out of view. The list may destroy a tile when it changes, so the tests ask
        // again rather than keep the pointer.
        QList<QQuickItem *> pending{view->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeLast();
            if (item->objectName() == u"transactionTile" && item->isVisible() &&
                item->property("libelle").toString() == libelle)
                return item;
            pending.append(item->childItems());
        }
        return nullptr;
    }
    // A figure of the month ("stat_sorties"), as its card writes it.
    QString figureOf(const QString &card) {
        // The three cards each have a statAmount, so the search is limited to the one named. An
        // amount not built yet gives an empty text, which lets callers wait until the figure is
        // there.
        QQuickItem *amount = ui->anyItem(QStringLiteral("statAmount"), ui->found(card));
        return amount ? amount->property("text").toString() : QString();
    }

  private slots:
    void initTestCase() {
        QVERIFY2(startSignedIn(), qPrintable(failure));
        // Takes the place of the device's launcher: addresses the app opens are kept in `opened`,
        // where the report and the attachments are checked, and the answer is that they were
        // opened.
        launcher = FakeLauncher::install(FakeLauncher::Answer::Opened);
    }

    // Every function starts on the main screen, no page above it and no
    // sheet or dialog open, however the one before ended.
    void init() { QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure)); }

    // The ledger's first opening in a run, from the side bar: the screen is
    // made a slice at a time. The three figures still stand side by side,
    // and the page opens at its top, their titles under the bar.
    void theFirstOpeningLaysOutItsFigures() {
        const QString today = QDateTime::currentDateTime().toUTC().toString(Qt::ISODateWithMs);
        // Sent straight to the back end before the ledger is opened, so its first build already
        // has tiles and figures to lay out. The time is in UTC, as the "Z" in the text then says.
        for (const char *type : {"ENTREE", "SORTIE"})
            server.call("POST", "/vovad/finance/transactions",
                        QJsonObject{{"type", type},
                                    {"montant", 15000},
                                    {"libelle", "Premier jour"},
                                    {"categorie", "autre"},
                                    {"datePaiement", today}},
                        token);
        // Goes through the side bar rather than open(), since the first build by the app's own
        // path is what is tested here.
        ui->click(QStringLiteral("hub_Finance"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("transactionTile")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("statAmount")));
        // Positions in the scene can be compared even when the cards have different parents. The
        // lambda uses the item without a null check, so it may be called only once the cards
        // exist, which the waits above ensure.
        const auto sceneRect = [this](const char *name) {
            QQuickItem *item = ui->found(QLatin1String(name));
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        // From left to right the order is income, balance, expenses, with a gap between
        // neighbours. Widths may differ by one pixel from rounding: 200, 201 and 200 pass. The
        // minimum of 100 rules out cards not laid out yet, whose zero widths would count as equal.
        const auto sideBySide = [&] {
            const QRectF in = sceneRect("stat_entrees"), net = sceneRect("stat_net"),
                         out = sceneRect("stat_sorties");
            return in.width() > 100 && qAbs(in.width() - net.width()) <= 1 &&
                   qAbs(net.width() - out.width()) <= 1 && in.right() < net.left() &&
                   net.right() < out.left() && in.top() == out.top();
        };
        // Only for the failure message: a layout that never settles is reported with the place and
        // width of its three cards.
        const auto where = [&](const char *name) {
            const QRectF r = sceneRect(name);
            return QStringLiteral("%1 at %2,%3 (%4 wide)")
                .arg(QLatin1String(name))
                .arg(r.x())
                .arg(r.y())
                .arg(r.width());
        };
        const auto all = [&] {
            return QStringList{where("stat_entrees"), where("stat_net"), where("stat_sorties")}.join(u", ");
        };
        QTRY_VERIFY2(sideBySide(), qPrintable(all()));
        QQuickItem *list = ui->found("financeList");
        QVERIFY(ui->waitUntilStill(QStringLiteral("financeList")));
        // The top of a list is its originY, which need not be 0: a ListView can move its origin as
        // it learns the real heights of its rows. Comparing contentY with 0 could therefore fail
        // on a list that is at its top.
        QCOMPARE(list->property("contentY").toReal(), list->property("originY").toReal());
        QVERIFY(sceneRect("stat_net").top() >= list->mapToScene(QPointF(0, 0)).y());
        ui->click(QStringLiteral("side_Accueil"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("financeScreen")));
    }

    void theLedgerOfAYear() {
        // A year of transactions: entries and expenses every month of this
        // year and the last one.
        const QDate today = QDate::currentDate();
        for (int back = 0; back < 12; ++back) {
            // Months are counted from the first day. From a 31st, addMonths() would shorten the
            // date in shorter months, and the days added next would start from the wrong place.
            const QDate month = QDate(today.year(), today.month(), 1).addMonths(-back);
            for (int i = 0; i < 3; ++i) {
                // The 1st, the 5th and the 9th of each month. Days still to come are skipped, so
                // on the 3rd the current month gets only its first transaction.
                const QDate day = month.addDays(i * 4);
                if (day > today)
                    continue;
                const QString date = QDateTime(day, QTime(9 + i, 0)).toUTC().toString(Qt::ISODateWithMs);
                // The amounts go from 25 000 to 125 000 in steps of 25 000, so the months differ
                // without chance playing a part. For the month before this one, i = 0 gives 7 % 5
                // = 2, hence 75 000, and i = 1 gives 10 % 5 = 0, hence 25 000.
                server.call("POST", "/vovad/finance/transactions",
                            QJsonObject{{"type", i == 0 ? "SORTIE" : "ENTREE"},
                                        {"montant", 25000.0 * (1 + (back * 7 + i * 3) % 5)},
                                        {"libelle", i == 0   ? "Achat boissons"
                                                    : i == 1 ? "Solde mariage"
                                                             : "Acompte baptême"},
                                        {"categorie", i == 0   ? "depense"
                                                      : i == 1 ? "solde"
                                                               : "acompte"},
                                        {"modePaiement", i == 2 ? "wave" : "especes"},
                                        {"datePaiement", date}},
                            token);
            }
        }
        server.call("POST", "/vovad/finance/transactions",
                    QJsonObject{{"type", "ENTREE"},
                                {"montant", 6500},
                                {"categorie", "vente_pos"},
                                {"modePaiement", "carte"},
                                {"libelle", "Vente POS · Awa"},
                                {"reference", "v-1"},
                                {"datePaiement",
                                 QDateTime::currentDateTime().addSecs(-60).toString(Qt::ISODateWithMs)}},
                    token);
        open("FinanceScreen", "transactionTile");
        QTRY_VERIFY(ui->isShown("annualChart"));
        QTRY_VERIFY(ui->anyItem("stat_entrees") != nullptr);
        QVERIFY(ui->waitUntilStill("financeList"));
        grabThemes(QStringLiteral("finance"));
        {
            // A screen reader tells each transaction from the others.
            const QStringList faults = readerFaults();
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        }

        // The filter acts on the list only.
        ui->click("filter_SORTIE");
        QTRY_VERIFY(ui->isShown("transactionTile"));
        ui->click("previousMonth");
        // Year and month both come from the shifted date, so in January the title expected is
        // December of the year before.
        QTRY_COMPARE(textOf("monthTitle"), FinanceUi::monthTitle(QDate::currentDate().addMonths(-1).year(),
                                                                 QDate::currentDate().addMonths(-1).month()));
        // Back to the current month with every type shown: the transaction recorded next is dated
        // today, and the tile opened afterwards is looked for in this list.
        ui->click("nextMonth");
        ui->click("filter_TOUTES");

        // Recording by hand.
        const int posted = requestsTo("POST", "/vovad/finance/transactions");
        ui->click("addTransactionButton");
        QTRY_VERIFY(shown("libelleField"));
        ui->tap("type_SORTIE");
        // Typed with blanks around the label and inside the amount. The body must carry "Loyer"
        // and the number 150000, so the form trims the one and strips the grouping of the other.
        setField("libelleField", QStringLiteral(" Loyer "));
        setField("montantField", QStringLiteral("150 000"));
        grabThemes(QStringLiteral("finance-add"));
        ui->tap("sheetPrimaryButton");
        QTRY_COMPARE(requestsTo("POST", "/vovad/finance/transactions"), posted + 1);
        // Read only once the count has gone up, otherwise it could be the body of an earlier
        // transaction. The category was not chosen in the form: "depense" follows from the type
        // SORTIE.
        const QJsonObject sent = server.lastBody("POST", "/vovad/finance/transactions");
        QCOMPARE(sent.value("libelle").toString(), QStringLiteral("Loyer"));
        QCOMPARE(sent.value("categorie").toString(), QStringLiteral("depense"));
        QCOMPARE(sent.value("montant").toDouble(), 150000.0);
        // Notes left empty are omitted from the body, not sent as an empty text.
        QVERIFY(!sent.contains("notes"));
        QTRY_VERIFY(!shown("libelleField"));

        // The detail, and a deletion sent once however often it is asked.
        QTRY_VERIFY(ui->isShown("transactionTile"));
        ui->click("transactionTile");
        QTRY_VERIFY(shown("deleteTransactionButton"));
        grabThemes(QStringLiteral("finance-detail"));
        // The answer comes 800 ms late, so the second remove() falls while the first request is
        // still running. Answered at once, it could be taken for a new deletion.
        server.script("DELETE", "/vovad/finance/transactions/x", 200, QJsonObject(), 1, 800);
        TransactionDeleter deleter;
        deleter.remove("x");
        deleter.remove("x");
        QVERIFY(deleter.deleting());
        // Connected after the calls without missing the signal: the answer can only be handled
        // once the event loop runs, which first happens in the wait below.
        QSignalSpy deleted(&deleter, &TransactionDeleter::deleted);
        QTRY_COMPARE(deleted.size(), 1);
        QCOMPARE(server.requests("/vovad/finance/transactions/x").size(), 1);
        ui->tap("deleteTransactionButton");
        QTRY_VERIFY(shown("confirmButton"));
        ui->tap("confirmButton");
        QTRY_VERIFY(!shown("deleteTransactionButton"));
        int deletes = 0;
        for (const QJsonObject &request : server.requests())
            deletes += request.value("method").toString() == u"DELETE";
        // One for "x", asked twice on the deleter, and one confirmed in the sheet. The whole log
        // is counted, so a deletion added to an earlier function without a reset would change this
        // number.
        QCOMPARE(deletes, 2);
        back();
    }

    // A busy venue's month: every transaction is on the list, under its day,
    // but only the tiles in view are built, scrolled or not.
    void aBusyMonthBuildsOnlyTheTilesInView() {
        const QDate today = QDate::currentDate();
        constexpr int kTransactions = 600;
        // Newest first, as the back end answers, over the month's days so far.
        const int perDay = (kTransactions + today.day() - 1) / today.day();
        QJsonArray month;
        for (int i = 0; i < kTransactions; ++i) {
            // perDay is rounded up so that the 600 rows stay inside the current month. On the 7th
            // it is 606 / 7 = 86, and the last row falls 599 / 86 = 6 days back, on the 1st.
            // Rounded down to 85 it would fall seven days back, in the month before.
            const QDate day = today.addDays(-(i / perDay));
            month.append(
                QJsonObject{{"id", QStringLiteral("t%1").arg(i)},
                            {"type", i % 4 == 0 ? "SORTIE" : "ENTREE"},
                            {"montant", 1000 + i},
                            {"libelle", QStringLiteral("Vente %1").arg(i)},
                            {"categorie", "vente_pos"},
                            {"modePaiement", "especes"},
                            {"datePaiement", QDateTime(day, QTime(20, 0)).toString(Qt::ISODateWithMs)}});
        }
        // The year's twelve summaries are asked for once the month's list is in.
        server.script("GET", "/vovad/finance/transactions", 200, month, 1, 1500);
        // The late answer above serves a single read. These ten cover the reads that follow it, so
        // the list does not change to the real ledger halfway through.
        server.script("GET", "/vovad/finance/transactions", 200, month, 10);
        const int summaries = int(server.requests("/vovad/finance/summary").size());
        const int lists = int(server.requests("/vovad/finance/transactions").size());
        // Pushed without open(), which would wait for a tile and so miss the moment when the list
        // has been asked for and not answered.
        Navigator::instance()->push("FinanceScreen", {});
        // The list asked for, its answer on its way: only the month's summary beside it.
        QTRY_COMPARE(server.requests("/vovad/finance/transactions").size(), lists + 1);
        QTRY_COMPARE(server.requests("/vovad/finance/summary").size(), summaries + 1);
        QVERIFY(!ui->isShown("transactionTile"));
        QCOMPARE(server.requests("/vovad/finance/summary").size(), summaries + 1);
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown("transactionTile"), 10000);
        // Thirteen in all: the month's own summary, counted above while the list was on its way,
        // and one for each of the year's twelve months.
        QTRY_COMPARE(server.requests("/vovad/finance/summary").size(), summaries + 13);
        QVERIFY(ui->waitUntilStill("financeList"));
        // Counts tiles that are hidden as well, unlike tileOf(), because a tile built and kept out
        // of sight costs as much as one on show.
        const auto built = [this] {
            QList<QQuickItem *> pending{view->contentItem()};
            int tiles = 0;
            while (!pending.isEmpty()) {
                QQuickItem *item = pending.takeLast();
                tiles += item->objectName() == u"transactionTile";
                pending.append(item->childItems());
            }
            return tiles;
        };
        QVERIFY2(built() < 40, qPrintable(QString::number(built())));
        // The list's count covers all 600 rows while fewer than 40 have a tile, so the rows out of
        // view are known to the list without being built.
        QCOMPARE(ui->item("financeList")->property("count").toInt(), kTransactions);
        QTRY_VERIFY(ui->showsText(Finance::dayText(QDateTime(today, QTime(20, 0))).toUpper()));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Vente 0")));

        // At the end of the list: the oldest day and its last transaction.
        QQuickItem *list = ui->item("financeList");
        // Called by name because the list's C++ class is not public in Qt. The jump to the end
        // must not leave the tiles of the start behind, hence the second count of what is built.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTRY_VERIFY(ui->showsText(QStringLiteral("Vente %1").arg(kTransactions - 1)));
        QVERIFY2(built() < 40, qPrintable(QString::number(built())));

        // The filter keeps the expenses, a quarter of them.
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        ui->click("filter_SORTIE");
        // Every fourth row is an expense, so 600 / 4 = 150 remain. "Vente 0" is one of them and
        // must stay; "Vente 1" is income and must go.
        QTRY_COMPARE(list->property("count").toInt(), kTransactions / 4);
        QTRY_VERIFY(ui->showsText(QStringLiteral("Vente 0")));
        QTRY_VERIFY(!ui->showsText(QStringLiteral("Vente 1")));
        ui->click("filter_TOUTES");
        back();
        // Drops what is left of the ten scripted lists, so the next function reads the real ledger
        // again.
        server.reset();
    }

    // A write of the ledger that goes through once its sheet was closed
    // (Escape, or a tap beside it) while it ran: the month on show is read
    // again all the same, its tiles and its figures. A recording's form is
    // not closed while it saves: it closes on its success, and the month
    // follows too.
    void theMonthFollowsAWriteWhoseSheetWasClosed_data() {
        // Two choices make the four rows: which write is running, and how its sheet is asked to
        // close.
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<bool>("escape");
        QTest::newRow("deletion, Escape") << true << true;
        QTest::newRow("deletion, tap beside") << true << false;
        QTest::newRow("recording, Escape") << false << true;
        QTest::newRow("recording, tap beside") << false << false;
    }
    void theMonthFollowsAWriteWhoseSheetWasClosed() {
        QFETCH(bool, deleting);
        QFETCH(bool, escape);
        // The row's name is part of the label. The ledger keeps the transactions of the rows
        // before, and a shared label would let tileOf() find one of those instead.
        const QString libelle =
            QStringLiteral("Groupe électrogène ") + QString::fromLatin1(QTest::currentDataTag());
        QString id;
        // The deletion rows first create their own transaction. The id comes from the answer,
        // because the path to hold and to count is built from it.
        if (deleting)
            id = server
                     .call("POST", "/vovad/finance/transactions",
                           QJsonObject{{"type", "SORTIE"},
                                       {"montant", 30006},
                                       {"libelle", libelle},
                                       {"categorie", "depense"},
                                       {"datePaiement",
                                        QDateTime::currentDateTime().toUTC().toString(Qt::ISODateWithMs)}},
                           token)
                     .body.toObject()
                     .value("id")
                     .toString();
        // The deletion's own path, or the list's where a recording goes.
        const QString path =
            QStringLiteral("/vovad/finance/transactions") + (deleting ? u'/' + id : QString());
        open("FinanceScreen", "stat_sorties");
        QTRY_VERIFY(!figureOf("stat_sorties").isEmpty());
        if (deleting)
            QTRY_VERIFY(tileOf(libelle) != nullptr);
        QVERIFY(ui->waitUntilStill("financeList"));
        // Keeps the digits only, so "45 006" becomes 45006 whatever the grouping or the currency
        // around it. The test then compares with this starting figure, since the month already
        // holds what earlier functions recorded.
        const qint64 before = figureOf("stat_sorties").remove(QRegularExpression("[^0-9]")).toLongLong();

        if (deleting) {
            QQuickItem *tile = tileOf(libelle);
            // Many tiles share one object name, so the tap is aimed at the centre of this row's
            // tile, converted to the window's coordinates.
            ui->tapAt(tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint());
            QTRY_VERIFY(shown("deleteTransactionButton"));
            // Set before the confirmation, so that the answer is kept back from the first request
            // on. The wait for that request comes before the sheet is closed, otherwise the close
            // could happen before the write has begun.
            server.hold("DELETE", path);
            ui->tap("deleteTransactionButton");
            QTRY_VERIFY(shown("confirmButton"));
            ui->tap("confirmButton");
            QTRY_COMPARE(server.requests(path).size(), 1);
        } else {
            ui->click("addTransactionButton");
            QTRY_VERIFY(shown("libelleField"));
            ui->tap("type_SORTIE");
            setField("libelleField", libelle);
            setField("montantField", QStringLiteral("30 006"));
            const int posted = requestsTo("POST", "/vovad/finance/transactions");
            server.hold("POST", path);
            ui->tap("sheetPrimaryButton");
            QTRY_COMPARE(requestsTo("POST", "/vovad/finance/transactions"), posted + 1);
        }
        // The deletion's sheet goes while the back end holds its answer
        // (once the confirmation has faded out); the recording's form,
        // which saves, stays until its answer and closes on its success.
        ui->waitUntilSettled();
        // Either the Escape key sent to the window or a tap near its left edge, at half its
        // height, outside the sheet. Both are ways a user leaves a sheet.
        if (escape)
            QTest::keyClick(view.get(), Qt::Key_Escape);
        else
            ui->tapAt(QPoint(8, view->height() / 2));
        const QString sheet =
            deleting ? QStringLiteral("deleteTransactionButton") : QStringLiteral("libelleField");
        if (deleting) {
            QTRY_VERIFY(!shown(sheet));
        } else {
            // The form is expected not to react, and there is no event to wait for in that case.
            // The pause gives a wrong close the time to happen before the check.
            QTest::qWait(300);
            QVERIFY(shown(sheet));
        }
        // release() tells how many held requests it let go. QTRY_VERIFY evaluates its expression
        // again and again, once more even after it has succeeded, so the results are added up: 0,
        // then 1, and a later 0 leaves the sum at 1.
        int released = 0;
        QTRY_VERIFY((released += server.release(deleting ? "DELETE" : "POST", path)) == 1);

        QTRY_VERIFY(!shown(sheet));
        QTRY_COMPARE(tileOf(libelle) != nullptr, !deleting);
        // With 45 006 on the card before, a deletion must lead to 15 000 and a recording to 75
        // 012. The exact difference also shows that the write was counted once.
        const qint64 after = before + (deleting ? -30006 : 30006);
        QTRY_COMPARE(figureOf("stat_sorties").remove(QRegularExpression("[^0-9]")).toLongLong(), after);
        // The balance between them, with its sign when expenses pass income.
        const qint64 in = figureOf("stat_entrees").remove(QRegularExpression("[^0-9]")).toLongLong();
        // The write touches expenses only, so the balance follows from the income card and the new
        // total: 15 000 in and 75 012 out give -60 012. Here the sign is kept, where the
        // digits-only reading would lose it.
        QTRY_COMPARE(figureOf("stat_net"), Formats::number(double(in - after)));
        back();
    }

    // A transaction recorded while the back end is out for now is kept on
    // the device, said so, and shows in the month on screen as soon as the
    // queue has sent it, without leaving the ledger.
    void aTransactionKeptForLaterShowsOnceSent() {
        const QString libelle = QStringLiteral("Glace pour la soirée");
        open("FinanceScreen", "stat_sorties");
        QTRY_VERIFY(!figureOf("stat_sorties").isEmpty());
        QVERIFY(ui->waitUntilStill("financeList"));
        const qint64 before = figureOf("stat_sorties").remove(QRegularExpression("[^0-9]")).toLongLong();
        ui->click("addTransactionButton");
        QTRY_VERIFY(shown("libelleField"));
        ui->tap("type_SORTIE");
        setField("libelleField", libelle);
        setField("montantField", QStringLiteral("2 500"));
        // The back end's own error is said in its words, and the form stays.
        server.script("POST", "/vovad/finance/transactions", 500, QJsonObject{{"message", "Panne du serveur"}});
        // A 500 is an error to be told, and nothing is queued: the text typed stays in the form
        // for another try. The 503 further down is treated as a passing outage and puts the
        // transaction in the queue.
        ui->tap("sheetPrimaryButton");
        QTRY_VERIFY(ui->showsText(QStringLiteral("Erreur : Panne du serveur")));
        QVERIFY(shown("libelleField"));
        // The button must be usable again before the second tap, or that tap would do nothing. It
        // is looked up each time and tested for null first, as it may not be built.
        QTRY_VERIFY(ui->anyItem("sheetPrimaryButton") && ui->anyItem("sheetPrimaryButton")->isEnabled());
        // Ten refusals, so that requests the app repeats by itself meet the same outage until the
        // reset.
        server.script("POST", "/vovad/finance/transactions", 503, QJsonObject{{"message", "Indisponible"}}, 10);
        ui->tap("sheetPrimaryButton");
        QTRY_VERIFY(ui->showsText(QStringLiteral(
            "Transaction gardée sur l’appareil : le serveur est indisponible pour l’instant, elle partira "
            "d’elle-même.")));
        QTRY_VERIFY(!shown("libelleField"));
        // Kept on the device only: the month shows what the back end has, so there is no tile yet.
        QVERIFY(tileOf(libelle) == nullptr);

        // The refusals left over must go first, or the queue would meet them too. The result 1 is
        // the number sent: this transaction was waiting and it went through.
        server.reset();
        OfflineQueue *queue = ProviderContainer::current()->notifier<OfflineQueue>();
        QCOMPARE(await(queue->synchroniser()), 1);
        QTRY_VERIFY(tileOf(libelle) != nullptr);
        // Exactly 2 500 more: the attempt answered 500 and the one answered 503 left nothing
        // behind on the back end, and the queue sent the transaction once.
        QTRY_COMPARE(figureOf("stat_sorties").remove(QRegularExpression("[^0-9]")).toLongLong(), before + 2500);
        back();
    }

    // Left open across the turn of a month, the ledger lets the new month
    // be shown, and no further.
    void theNextMonthOpensWhenTheMonthTurns() {
        QDateTime now(QDate(2026, 1, 31), QTime(23, 59, 30));
        // The clock reads `now` by reference, so assigning it later moves the app's time at once.
        // The guard clears the clock when the function ends, even by a failed check; the app would
        // otherwise keep a function that refers to a local variable that is gone.
        AppClock::set([&now] { return now; });
        const auto clock = qScopeGuard([] { AppClock::set({}); });
        open("FinanceScreen", "monthTitle");
        QCOMPARE(textOf("monthTitle"), QStringLiteral("Janvier 2026"));
        QVERIFY(!ui->found("nextMonth")->isEnabled());

        now = QDateTime(QDate(2026, 2, 1), QTime(0, 0, 1));
        // Moving the clock triggers nothing by itself. This makes the watcher look at the time
        // now, and the ledger learns from it that the month has changed.
        ProviderContainer::current()->notifier<DayWatcher>()->pass();
        QTRY_VERIFY(ui->found("nextMonth")->isEnabled());
        // The turn of the month only enables the button; January stays on show until it is
        // pressed. February is then the current month, and the button is disabled again.
        ui->click("nextMonth");
        QTRY_COMPARE(textOf("monthTitle"), QStringLiteral("Février 2026"));
        QTRY_VERIFY(!ui->found("nextMonth")->isEnabled());
        ui->click("previousMonth");
        QTRY_COMPARE(textOf("monthTitle"), QStringLiteral("Janvier 2026"));
        QVERIFY(ui->found("nextMonth")->isEnabled());
        back();
    }

    void theWalletAndItsWithdrawal() {
        server.call("PUT", "/organization/payout",
                    QJsonObject{{"payoutMethod", "WAVE"}, {"payoutNumber", "0700000000"}}, token);
        server.call("POST", "/vovad/wallet/simulate-credit",
                    QJsonObject{{"montant", 80000}, {"clientNom", "Awa Koné"}}, token);
        server.call("POST", "/vovad/wallet/simulate-credit",
                    QJsonObject{{"montant", 25000}, {"clientNom", "Koffi"}}, token);
        server.call("POST", "/vovad/wallet/payout", QJsonObject{{"montant", 10000}}, token);
        open("WalletScreen", "soldeDisponible");
        // The back end keeps 5 % of each credit: 80 000 brings 76 000 and 25 000 brings 23 750.
        // Less the 10 000 withdrawn, that leaves 89 750.
        QTRY_COMPARE(textOf("soldeDisponible"), Formats::money(89750));
        QTRY_VERIFY(ui->isShown("walletEntry"));
        grabThemes(QStringLiteral("wallet"));

        // Two presses while the first runs: one withdrawal.
        server.script("POST", "/vovad/wallet/payout", 201, QJsonObject{{"id", "p"}}, 1, 800);
        const qsizetype before = server.requestBodies("POST", "/vovad/wallet/payout").size();
        // An instance made by the test, apart from the one on screen. The scripted answer is 800
        // ms late, so the second retirer() comes while the first is busy and must send nothing.
        WalletActions actions;
        actions.retirer();
        actions.retirer();
        QTRY_VERIFY(!actions.busy());
        QCOMPARE(server.requestBodies("POST", "/vovad/wallet/payout").size(), before + 1);
        // Credited again, the button withdraws the new balance.
        server.call("POST", "/vovad/wallet/simulate-credit", QJsonObject{{"montant", 20000}}, token);
        // The credit was made directly on the back end, which the app cannot know. Without this
        // the screen would go on showing the balance it read before.
        ProviderContainer::current()->invalidate(walletProvider);
        QTRY_COMPARE(textOf("soldeDisponible"),
                     Formats::money(89750 + 19000)); // the scripted answer took nothing

        ui->click("retraitButton");
        QTRY_VERIFY(shown("confirmButton"));
        QVERIFY(textOf("confirmMessage").contains(QStringLiteral("vers WAVE 0700000000")));
        ui->tap("confirmButton");
        // Two since the count was taken: the single one from the doubled call and this one. Its
        // body is empty, so the whole balance is asked for, and the screen then shows 0.
        QTRY_COMPARE(server.requestBodies("POST", "/vovad/wallet/payout").size(), before + 2);
        QCOMPARE(server.lastBody("POST", "/vovad/wallet/payout"), QJsonObject());
        QTRY_COMPARE(textOf("soldeDisponible"), Formats::money(0));
        QTRY_COMPARE(textOf("retraitButton"), QStringLiteral("Retrait indisponible"));
        QTRY_VERIFY(!shown("confirmButton"));

        // The test credit is asked in the app's own dialog and sent once.
        const qsizetype credits = server.requestBodies("POST", "/vovad/wallet/simulate-credit").size();
        ui->click("testCreditButton");
        QTRY_VERIFY(shown("creditField"));
        // The dialog must have stopped moving before its picture is taken and before the tap,
        // which aims at the place of the button.
        QVERIFY(ui->waitUntilStill("creditConfirm"));
        for (const char *name : {"creditConfirm", "creditCancel"})
            QVERIFY2(KitLooks::kitButton(ui->anyItem(QString::fromLatin1(name))), name);
        grabThemes(QStringLiteral("wallet-credit-dialog"));
        ui->tap("creditConfirm");
        QTRY_COMPARE(server.requestBodies("POST", "/vovad/wallet/simulate-credit").size(), credits + 1);
        // Nothing was typed, so 50 000 is what the dialog proposes by itself.
        QCOMPARE(server.lastBody("POST", "/vovad/wallet/simulate-credit").value("montant").toInt(), 50000);
        QTRY_VERIFY(textOf("soldeDisponible") != Formats::money(0));
        QTRY_VERIFY(!shown("creditField"));
        back();
    }

    // A withdrawal whose answer is lost (taken all the same), then one the
    // back end failed (5xx, not taken): each says its outcome is unknown,
    // the wallet is read again before the button offers anything, and the
    // press that follows the second goes with the same Idempotency-Key.
    void aWithdrawalWithoutAnswerIsCheckedFirst() {
        // From an empty wallet, whatever the tests before left in it.
        server.call("POST", "/vovad/wallet/payout", QJsonObject{}, token);
        server.call("POST", "/vovad/wallet/simulate-credit", QJsonObject{{"montant", 50000}}, token);
        open("WalletScreen", "soldeDisponible");
        // The wallet may still be held from an earlier function. Read again, it shows the credit
        // of 50 000 less 5 %, which is the 47 500 of the offer expected below.
        ProviderContainer::current()->invalidate(walletProvider);
        const QString offer = QStringLiteral("Retirer ") + Formats::money(47500);
        QTRY_COMPARE(textOf("retraitButton"), offer);
        const QString unknown = QStringLiteral(
            "Résultat inconnu : le retrait a peut-être été pris en compte. Vérification du solde…");
        // Pressed and confirmed; back once the question has gone: while it
        // fades out, its shade takes the taps.
        const auto withdraw = [this] {
            ui->click("retraitButton");
            QTRY_VERIFY(shown("confirmButton"));
            QVERIFY(ui->waitUntilStill(QStringLiteral("confirmButton")));
            ui->tap("confirmButton");
            // The tap only starts the closing. The dialog is found by name under the screen, and
            // its own `visible` says when it is really gone.
            QObject *question =
                ui->item("walletScreen")->findChild<QObject *>(QStringLiteral("confirmRetrait"));
            QTRY_VERIFY(!question->property("visible").toBool());
        };

        // The network layer sends it again up to twice on its own: all lost.
        server.loseAnswer("POST", "/vovad/wallet/payout", 3);
        // The wallet read again answers late: meanwhile nothing is offered.
        const QJsonObject taken = [this] {
            // Starts from the real wallet, so every other field is as the back end writes it, and
            // changes the two a withdrawal would. It has to be read before the script below is
            // set, or this request would use up the scripted answer itself.
            QJsonObject wallet = server.call("GET", "/vovad/wallet", {}, token).body.toObject();
            wallet.insert("soldeDisponible", 0);
            wallet.insert("peutRetirer", false);
            return wallet;
        }();
        server.script("GET", "/vovad/wallet", 200, taken, 1, 1500);
        withdraw();
        // A longer wait than elsewhere, because the three attempts must all be lost before the
        // outcome is called unknown. The wallet's late answer then keeps the button disabled long
        // enough for the check on the next line.
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyText(unknown), 20000);
        QVERIFY(!ui->item("retraitButton")->isEnabled());
        // Taken now, since the reset a few lines down empties the request log.
        const QString lostKey =
            server.requests("/vovad/wallet/payout").constLast().value("idempotencyKey").toString();
        QTRY_COMPARE(textOf("retraitButton"), QStringLiteral("Retrait indisponible"));
        server.reset();
        // Until here the zero came from a scripted wallet. Read from the real one, it shows that
        // the withdrawal was indeed taken although its answer never arrived.
        ProviderContainer::current()->invalidate(walletProvider);
        QTRY_COMPARE(textOf("soldeDisponible"), Formats::money(0));
        QTRY_COMPARE(textOf("retraitButton"), QStringLiteral("Retrait indisponible"));
        grabThemes(QStringLiteral("wallet-lost-withdrawal"));

        server.call("POST", "/vovad/wallet/simulate-credit", QJsonObject{{"montant", 20000}}, token);
        ProviderContainer::current()->invalidate(walletProvider);
        const QString second = QStringLiteral("Retirer ") + Formats::money(19000);
        QTRY_COMPARE(textOf("retraitButton"), second);
        // This failure is answered, once, and the withdrawal is not carried out. The wallet read
        // afterwards still holds 20 000 less 5 %, so the same 19 000 is offered again.
        server.script("POST", "/vovad/wallet/payout", 503, QJsonObject{{"message", "Maintenance"}});
        withdraw();
        QTRY_VERIFY(ui->anyText(unknown));
        QTRY_VERIFY(ui->item("retraitButton")->isEnabled());
        QTRY_COMPARE(textOf("retraitButton"), second);
        withdraw();
        QTRY_COMPARE(textOf("retraitButton"), QStringLiteral("Retrait indisponible"));
        QTRY_COMPARE(textOf("soldeDisponible"), Formats::money(0));
        QList<QJsonObject> payouts;
        for (const QJsonObject &r : server.requests("/vovad/wallet/payout"))
            if (r.value("method").toString() == u"POST")
                payouts.append(r);
        // One request for each press since the reset: the attempt answered 503 was not repeated by
        // the network layer, unlike those whose answer was lost.
        QCOMPARE(payouts.size(), 2);
        // The lost withdrawal was settled by the wallet read after it, so the next one is a new
        // operation with a new key. After the 503 the outcome is still open: the same key lets the
        // back end recognise a repeat instead of paying twice.
        QVERIFY(payouts.at(0).value("idempotencyKey").toString() != lostKey);
        QCOMPARE(payouts.at(1).value("idempotencyKey").toString(),
                 payouts.at(0).value("idempotencyKey").toString());
        back();
    }

    void theReceivingAccount() {
        // Reached from the wallet, which shows the account saved on return.
        open("WalletScreen", "compteLine");
        // This account was saved by theWalletAndItsWithdrawal(), so the function needs that one to
        // have run before it.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Reçu sur WAVE 0700000000")));
        ui->click("compteLine");
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown("numberField"), 10000);
        QTRY_VERIFY(ui->isShown("method_WAVE"));
        ui->click("method_MTN_MOMO");
        QTRY_VERIFY(ui->found("method_MTN_MOMO")->property("chosen").toBool());
        // Seven digits leave the button disabled and eight enable it, the same limit
        // PayoutUi::canSave() applies.
        setField("numberField", QStringLiteral("0500000"));
        QVERIFY(!ui->found("saveCompteButton")->isEnabled());
        setField("numberField", QStringLiteral("05000000"));
        QTRY_VERIFY(ui->found("saveCompteButton")->isEnabled());
        // A name made of blanks counts as no name: the body below carries null for it, not two
        // spaces.
        setField("nameField", QStringLiteral("  "));
        grabThemes(QStringLiteral("compte"));
        ui->click("saveCompteButton");
        QTRY_VERIFY(!ui->isShown("compteReceptionScreen"));
        QCOMPARE(server.lastBody("PUT", "/organization/payout"), (QJsonObject{{"payoutMethod", "MTN_MOMO"},
                                                                              {"payoutNumber", "05000000"},
                                                                              {"payoutName", QJsonValue()}}));
        // The wallet page stayed open underneath. It must show the new account without being
        // reopened, and the old one must be gone.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Reçu sur MTN_MOMO 05000000")));
        QVERIFY(!ui->showsText(QStringLiteral("Reçu sur WAVE 0700000000")));
        back();
    }

    void theDepositsToReceive() {
        // Deposits are created through a route of the back end kept for tests. Each must answer
        // 201, so that a refusal is reported here and not as a wrong total on the screen.
        for (const QJsonObject &deposit : {QJsonObject{{"amount", 50000},
                                                       {"status", "RELEASED"},
                                                       {"clientNom", "Awa Koné"},
                                                       {"reference", "ZR-1042"}},
                                           QJsonObject{{"amount", 30000},
                                                       {"status", "HELD"},
                                                       {"clientNom", "Koffi Yao"},
                                                       {"reference", "ZR-1043"}}})
            QCOMPARE(server.call("POST", "/_test/booking-links/deposits", deposit, token).status, 201);
        open("MesMontantsScreen", "totalARecevoir");
        // Only the released 50 000 counts as to be received. The held 30 000 is left out of the
        // total and appears in its own group.
        QTRY_COMPARE(textOf("totalARecevoir"), Formats::money(50000));
        QTRY_VERIFY(ui->isShown("group_en_attente"));
        grabThemes(QStringLiteral("montants"));
        back();
    }

    void theReportOfTheDevice() {
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime midnight(now.date(), QTime(0, 0));
        await(enregistrerCaisse(Caisse::fromJson(
            QJsonObject{{"id", "bar"}, {"nom", "Bar"}, {"createdAt", "2026-01-01T08:00:00.000"}})));
        int n = 0;
        // Sale n holds n units at 1 000, so the five come to 15 000 together. Odd ones go to the
        // default register and even ones to the bar, one has no server name, and n % 5 gives each
        // a different means of payment: 1, 2, 3, 4, then 0.
        for (const char *serveur : {"Awa", "Koffi", "Awa", "", "Mariam"}) {
            Vente v;
            v.id = QStringLiteral("b%1").arg(++n);
            v.caisseId = n % 2 ? QStringLiteral("default") : QStringLiteral("bar");
            v.serveurNom = QString::fromLatin1(serveur);
            v.lignes = {LigneVente{QStringLiteral("Bière Castel"), CategorieProduit::boisson, 1000, n, {}}};
            v.total = v.totalBrut = 1000.0 * n;
            v.modePaiement = ModePaiement(n % 5);
            // More than ten minutes past midnight, the sales are placed from 00:01 to 00:05 today.
            // Earlier than that they go one to five seconds back from now instead, so none is
            // dated in the future.
            v.createdAt = midnight.secsTo(now) > 600 ? midnight.addSecs(60 * n) : now.addSecs(-n);
            await(ajouterVente(v.caisseId, v));
        }
        open("BilanScreen", "bilanScreen");
        ui->click("sourceDevice");
        // All five count, so the report covers both registers together. They were stored on the
        // device, which is why the source is switched first.
        QTRY_COMPARE(textOf("mini_nbVentes"), QStringLiteral("5"));
        QTRY_VERIFY(ui->isShown("produitRow"));
        grabThemes(QStringLiteral("bilan"));
        ui->click("shareBilan");
        QTRY_VERIFY(!launcher->opened.isEmpty());
        // The launcher's last address must be a share link with its text in the query. On failure
        // the address itself is printed.
        QVERIFY2(launcher->opened.last().contains(QStringLiteral("wa.me/?text=")),
                 qPrintable(launcher->opened.last()));

        // A chosen range is asked in the app's own dialog.
        ui->click(QStringLiteral("chip_Personnalisé"));
        QTRY_VERIFY(shown("rangeFirst"));
        QVERIFY(ui->waitUntilStill("rangeOk"));
        for (const char *name : {"rangeOk", "rangeCancel"})
            QVERIFY2(KitLooks::kitButton(ui->anyItem(QString::fromLatin1(name))), name);
        grabThemes(QStringLiteral("bilan-range-dialog"));
        // Accepted with the dates the dialog proposes. The chip is checked after the dialog has
        // closed, since the choice is confirmed only by this button.
        ui->tap("rangeOk");
        QTRY_VERIFY(!shown("rangeFirst"));
        QTRY_VERIFY(ui->item(QStringLiteral("chip_Personnalisé"))->property("selected").toBool());
        back();
    }

    void disputesAndTheirAttachments() {
        const QString respondBy = QDateTime::currentDateTimeUtc().addDays(2).toString(Qt::ISODateWithMs);
        const auto created =
            server.call("POST", "/_test/host/disputes",
                        QJsonObject{{"title", "Salle non conforme"},
                                    {"categoryLabel", "Prestation non conforme"},
                                    {"description", "La climatisation ne marchait pas pendant la cérémonie."},
                                    {"desiredOutcomeLabel", "Remboursement partiel"},
                                    {"amountClaimed", 25000},
                                    {"respondBy", respondBy},
                                    {"guestName", "Awa Koné"},
                                    {"booking", QJsonObject{{"title", "Salle Ivoire"},
                                                            {"ref", "ZR-1042"},
                                                            {"guestName", "Awa Koné"},
                                                            {"start", "2026-03-14T10:00:00Z"},
                                                            {"end", "2026-03-14T10:00:00Z"},
                                                            {"guests", 120}}}},
                        token);
        QCOMPARE(created.status, 201);
        open("DisputesScreen", "disputeCard");
        grabThemes(QStringLiteral("disputes"));
        ui->click("disputeCard");
        QTRY_VERIFY(ui->isShown("composer"));
        // The amount claimed is shown with the app's own grouping, so the expected text is made
        // with the same formatter rather than written out.
        QTRY_VERIFY(textOf("demande").contains(Formats::number(25000) + " FCFA"));
        grabThemes(QStringLiteral("dispute"));
        setField("replyField", QStringLiteral(" x "));
        ui->click("sendReply");
        // " x " is a single character once trimmed, and nothing should be sent for it. As there is
        // no request to wait for, the pause leaves time for a wrong one before the count.
        QTest::qWait(200);
        QCOMPARE(server.requestBodies("POST", "/messages").size(), 0);
        setField("replyField", QStringLiteral("Nous avons réparé la climatisation."));
        ui->click("sendReply");
        QTRY_COMPARE(server.requestBodies("POST", "/messages").size(), 1);
        // A reply without attachments still carries "files", as an empty list.
        QCOMPARE(server.lastBody("POST", "/messages").value("files").toArray(), QJsonArray());
        QTRY_VERIFY(ui->isShown("message_mine"));
        back();
        QTRY_VERIFY(ui->isShown("disputesScreen"));

        // Attachments: https and the local back end open, nothing else does.
        struct Case {
            QString url;
            bool opens;
        };
        for (const Case &c :
             {Case{"https://res.cloudinary.com/x/a.jpg", true},
              Case{"http://127.0.0.1:8080/uploads/a.jpg", true}, Case{"http://localhost/uploads/a.pdf", true},
              Case{"http://evil.example/a.jpg", false}, Case{"file:///etc/passwd", false},
              Case{"javascript:alert(1)", false}, Case{"https:///nohost", false}}) {
            // `opened` keeps growing and already holds the shared report, so only the change in
            // its size tells whether this address went through.
            const qsizetype before = launcher->opened.size();
            DisputesUi::openAttachment(c.url);
            QTest::qWait(50);
            QVERIFY2((launcher->opened.size() > before) == c.opens, qPrintable(c.url));
        }
    }
};

// Makes the program's main(), with an application object and the test's run. The generated file is
// included below because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(MoneyScreensTest)
#include "tst_money_screens.moc"
