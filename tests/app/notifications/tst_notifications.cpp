/*
 * Exercises the notification history through its notifier while fakes replace preferences and
 * secure storage, so a test can compare the stored rows with the list the notifier returns. init()
 * installs the fakes before it builds a container, and tests that need a history call seed()
 * before the first read, since the notifier then answers from memory. restart() replaces the
 * container but leaves the fake store alone, which separates what was saved from what was merely
 * held. The other cases are tables of inputs and expected results for route targets, request
 * paths, relative times and the push-test report.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include "await.h"
#include "core/api/api_exception.h"
#include "core/api/token_storage.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/notifications/data/linked_record_loader.h"
#include "features/notifications/data/notification_routes.h"
#include "features/notifications/data/notifications_notifier.h"
#include "features/notifications/data/notifications_screen_model.h"

// The notification history as it is stored and changed, where its routes
// lead, and how the screen words times and the push-test answer.
class NotificationsTest : public QObject {
    Q_OBJECT
    FakePreferences *prefs = nullptr;
    std::unique_ptr<ProviderContainer> container;

    // Looked up on each call instead of being kept, so after restart() the tests talk to the
    // notifier of the new container.
    NotificationsNotifier *notifier() { return container->notifier<NotificationsNotifier>(); }
    // Asked of Preferences each time because the key follows the account set at that moment. A
    // test that needs the key of a named account uses storageKeyFor() instead.
    QString storageKey() const { return Preferences::instance().storageKey(NotificationsNotifier::kKey); }

    // The stored rows, in row order.
    QJsonArray storedArray() const {
        QJsonArray rows;
        // Text that does not parse as a JSON object becomes an empty object here, so such a row
        // still counts towards the size of the array.
        for (const QString &text : prefs->records(storageKey()))
            rows.append(QJsonDocument::fromJson(text.toUtf8()).object());
        return rows;
    }
    QStringList storedTitles() const {
        QStringList titles;
        for (const QJsonValue &v : storedArray())
            titles << v.toObject().value("titre").toString();
        return titles;
    }
    // One row per item, in the given order, of a history already started.
    void seed(const QJsonArray &items) {
        // Without this flag the first load would count as a first start and add the welcome item
        // to the rows seeded below.
        prefs->seed(Preferences::instance().storageKey(NotificationsNotifier::kStartedKey), true);
        // Each row is filed under the item's own id. Going through toVariant() turns a numeric id
        // into text as well, where QJsonValue::toString() would give an empty string.
        for (const QJsonValue &v : items)
            prefs->seedRecord(storageKey(), v.toObject().value("id").toVariant().toString(),
                              QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)));
    }
    qsizetype callsOf(const QString &method) const {
        // A recorded call is matched as the method name alone or followed by a colon. The (:|$)
        // ending stops a longer method name that begins the same way from being counted. The total
        // covers everything since the fake was installed, so tests compare two readings.
        return prefs->calls().filter(QRegularExpression("^" + method + "(:|$)")).size();
    }
    // The title is built from the id, so a test can tell from storedTitles() which rows are left.
    // The time is written with milliseconds and without a zone offset.
    static QJsonObject item(const QString &id, const QDateTime &at, bool lu = false) {
        return {
            {"id", id},           {"type", "devis"}, {"titre", "Devis " + id},
            {"message", "signé"}, {"lu", lu},        {"createdAt", at.toString("yyyy-MM-ddTHH:mm:ss.zzz")}};
    }
    // A fresh container over what is stored, as after a restart.
    void restart() {
        container = std::make_unique<ProviderContainer>();
        // The assignment above has already destroyed the previous container, so the current one
        // must be set before anything is read.
        ProviderContainer::setCurrent(container.get());
    }
    // A result that holds no number is read as 0 by toInt(), so 0 can mean either that everything
    // is read or that there is no usable count.
    int unreadCount() { return await(container->read(notifsNonLuesProvider)).toInt(); }

  private slots:
    // Qt Test runs this before each test function and each data row, so no row sees records left
    // by another. The account is emptied because the Preferences instance outlives a single test.
    void init() {
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        Preferences::instance().setAccount(QString());
        restart();
    }

    // Nothing is seeded, so the started flag is missing and the first read both creates the item
    // and stores it. The item is unread, hence the count of 1.
    void firstStartStoresTheWelcomeItem() {
        const QList<AppNotification> list = await(notifier()->current());
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].type, NotifType::systeme);
        QCOMPARE(list[0].titre, QStringLiteral("Bienvenue sur Zelka Ridad 👋"));
        QVERIFY(!list[0].lu && !list[0].route);
        QCOMPARE(storedArray().size(), 1);
        QCOMPARE(unreadCount(), 1);
    }

    // An empty store is not by itself a first start. Two rows exist before vider(), the welcome
    // item and the posted one, and after it the next load must not greet again.
    void clearedHistoryStaysEmptyAfterRestart() {
        await(notifier()->current());
        await(notifier()->pousser({QStringLiteral("Info"), QString(), NotifType::systeme, std::nullopt}));
        await(notifier()->vider());
        QCOMPARE(storedArray().size(), 0);
        restart();
        QVERIFY(await(notifier()->current()).isEmpty());
        QCOMPARE(unreadCount(), 0);
    }

    // Sign-out wipes the history with the account's other preferences: the
    // next start greets again. Another account's history is left alone.
    void signOutWipesTheHistory() {
        // The account is set before restart(), so that the new container loads and stores under
        // the key of u1.
        Preferences::instance().setAccount(QStringLiteral("u1"));
        restart();
        await(notifier()->current());
        await(notifier()->pousser({QStringLiteral("Info"), QString(), NotifType::systeme, std::nullopt}));
        const QString otherAccount =
            Preferences::storageKeyFor(QStringLiteral("u2"), NotificationsNotifier::kKey);
        prefs->seedRecord(otherAccount, QStringLiteral("9"), QStringLiteral(R"({"id":"9"})"));

        await(TokenStorage::clear());
        // The key is built for u1 by name, because storageKey() would follow whatever account is
        // active after the sign-out.
        QCOMPARE(
            prefs->records(Preferences::storageKeyFor(QStringLiteral("u1"), NotificationsNotifier::kKey)),
            QStringList());
        QCOMPARE(prefs->records(otherAccount).size(), 1);

        Preferences::instance().setAccount(QStringLiteral("u1"));
        restart();
        const QList<AppNotification> list = await(notifier()->current());
        // Put back before the checks, since a failing QCOMPARE returns from the function at once.
        Preferences::instance().setAccount(QString());
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].titre, QStringLiteral("Bienvenue sur Zelka Ridad 👋"));
    }

    void storedListKeepsTheHundredNewest() {
        QJsonArray items;
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        // Ids run from 1000 at base down to 901 at base minus 99 seconds, so the oldest item is
        // the last row. A push adds its row at the end, so dropping the first row to make room
        // would lose 1000, the newest of the seeded items.
        for (int i = 0; i < 100; ++i)
            items.append(item(QString::number(1000 - i), base.addSecs(-i)));
        seed(items);
        NotifDraft draft{QStringLiteral("Prospect gagné"), QStringLiteral("Awa"), NotifType::prospect,
                         QStringLiteral("prospect:p1")};
        await(notifier()->current());
        // Read after the load, so that the differences below show the calls made by pousser() and
        // nothing the load may have written.
        const qsizetype puts = callsOf("putRecord"), removals = callsOf("removeRecord");
        await(notifier()->pousser(draft));

        // One row written, the oldest one removed.
        QCOMPARE(callsOf("putRecord") - puts, 1);
        QCOMPARE(callsOf("removeRecord") - removals, 1);
        const QJsonArray stored = storedArray();
        QCOMPARE(stored.size(), 100);
        QCOMPARE(stored.last().toObject().value("route").toString(), QStringLiteral("prospect:p1"));
        QVERIFY(!storedTitles().contains(QStringLiteral("Devis 901"))); // the oldest went
        // Memory keeps them all until the next load.
        QCOMPARE(await(notifier()->current()).size(), 101);
        // The next one pushes out the next oldest stored row, not the one already gone.
        await(notifier()->pousser(draft));
        QCOMPARE(storedArray().size(), 100);
        QVERIFY(!storedTitles().contains(QStringLiteral("Devis 902")));
        restart();
        // Two pushes have removed 901 and 902, leaving the 98 seeded rows 1000 to 903 and the two
        // pushed ones: 100 in all. The load sorts them newest first, so a pushed item leads and
        // 903 closes the list.
        const QList<AppNotification> reloaded = await(notifier()->current());
        QCOMPARE(reloaded.size(), 100);
        QCOMPARE(reloaded.first().titre, QStringLiteral("Prospect gagné"));
        QCOMPARE(reloaded.last().id, QStringLiteral("903"));
    }

    void itemWithoutRouteIsStoredWithoutRouteKey() {
        seed({});
        NotifDraft draft{QStringLiteral("Info"), QString(), NotifType::systeme, std::nullopt};
        // The list has not been read before this point, so pousser() must also work when it is the
        // first call on the notifier.
        await(notifier()->pousser(draft));
        QVERIFY(!storedArray().last().toObject().contains("route"));
    }

    void quickSuccessivePostsAreBothKept() {
        seed({});
        await(notifier()->current());
        // From here the fake keeps store calls pending, so the first post is still unfinished when
        // the second one starts.
        prefs->hold(true);
        bool firstDone = false, secondDone = false;
        // The lambda captures nothing and takes its arguments by value, because a coroutine copies
        // its parameters into its own frame while captures would stay in the lambda object.
        auto post = [](NotificationsNotifier *n, QString titre, bool *done) -> QCoro::Task<void> {
            NotifDraft draft{titre, QString(), NotifType::reservation, std::nullopt};
            co_await n->pousser(draft);
            *done = true;
        };
        auto first = post(notifier(), QStringLiteral("Un"), &firstDone);
        auto second = post(notifier(), QStringLiteral("Deux"), &secondDone);
        QTRY_COMPARE(prefs->heldCount(), 1); // the second waits for the first
        // Holding ends before the pending call is let go. In the other order, the second write,
        // which starts once the first is through, would be held in its turn.
        prefs->hold(false);
        prefs->releaseHeld();
        QTRY_VERIFY(firstDone && secondDone);
        // The rows stand in the order of posting, while the list read below is newest first, so
        // the same two items appear in opposite orders.
        QCOMPARE(storedTitles(), (QStringList{"Un", "Deux"}));
        const QList<AppNotification> list = await(notifier()->current());
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.first().titre, QStringLiteral("Deux"));
    }

    void markingRead() {
        const QDateTime now = QDateTime::currentDateTime();
        // The times fall from a to c, so row order and newest-first order agree here.
        seed({item("a", now), item("b", now.addSecs(-60)), item("c", now.addSecs(-120))});
        await(notifier()->current());
        const qsizetype puts = callsOf("putRecord");
        await(notifier()->marquerLu(QStringLiteral("b")));
        QCOMPARE(callsOf("putRecord") - puts, 1); // only the changed row
        // The flags are collected in row order, so this also shows that the rewritten row b kept
        // its place between a and c.
        QList<bool> lu;
        for (const QJsonValue &v : storedArray())
            lu << v.toObject().value("lu").toBool();
        QCOMPARE(lu, (QList<bool>{false, true, false}));
        QCOMPARE(unreadCount(), 2);

        const QStringList before = prefs->records(storageKey());
        // An id that is not in the list is ignored without an error, and the rows stay the same
        // down to their text.
        await(notifier()->marquerLu(QStringLiteral("inconnu")));
        QCOMPARE(prefs->records(storageKey()), before);

        await(notifier()->marquerToutLu());
        QCOMPARE(unreadCount(), 0);
        QCOMPARE(storedArray().size(), 3);
    }

    void markingAllReadOnAnEmptyListStoresAnEmptyList() {
        // Started but without rows: marking must neither bring in the welcome item nor write a row
        // of its own.
        seed({});
        await(notifier()->marquerToutLu());
        QCOMPARE(storedArray().size(), 0);
    }

    void itemsStoredOutOfOrderLoadNewestFirst() {
        const QDateTime now = QDateTime::currentDateTime();
        // The row order contradicts the dates on purpose, so the expected order can only come from
        // createdAt.
        seed({item("old", now.addDays(-3)), item("new", now), item("mid", now.addDays(-1))});
        QStringList ids;
        for (const AppNotification &n : await(notifier()->current()))
            ids << n.id;
        QCOMPARE(ids, (QStringList{"new", "mid", "old"}));
    }

    // The last three columns count just for readable rows; the unreadable ones leave them blank
    // because the load throws before there is an item to compare.
    void readingStoredItems_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<bool>("lu");
        // Only an id and a date are required. A missing type reads as systeme, a missing title as
        // empty text and a missing read flag as unread.
        QTest::newRow("bare item") << R"([{"id":"1","createdAt":"2026-12-01T10:00:00.000"}])" << true
                                   << "systeme"
                                   << "" << false;
        QTest::newRow("unknown kind") << R"([{"id":"1","type":"inconnu","titre":"T","lu":true,)"
                                         R"("createdAt":"2026-12-01T10:00:00.000"}])"
                                      << true << "systeme"
                                      << "T" << true;
        // The date has no milliseconds here, and that form must load as well as the one with them.
        QTest::newRow("known kind") << R"([{"id":"1","type":"litige","createdAt":"2026-12-01T10:00:00"}])"
                                    << true << "litige"
                                    << "" << false;
        QTest::newRow("no id") << R"([{"createdAt":"2026-12-01T10:00:00.000"}])" << false << ""
                               << "" << false;
        QTest::newRow("no date") << R"([{"id":"1"}])" << false << ""
                                 << "" << false;
        QTest::newRow("bad date") << R"([{"id":"1","createdAt":"hier"}])" << false << ""
                                  << "" << false;
        QTest::newRow("not a list") << R"({"id":"1"})" << false << ""
                                    << "" << false;
        // JSON numbers pass through a double, and the id must still come out as its plain digits,
        // not in exponent form such as 1.7657064e+15.
        QTest::newRow("numeric id") << R"([{"id":1765706400000000,"createdAt":"2026-12-01T10:00:00"}])"
                                    << true << "systeme"
                                    << "" << false;
        QTest::newRow("id beyond 64 bits")
            << R"([{"id":1e19,"createdAt":"2026-12-01T10:00:00"}])" << false << ""
            << "" << false;
        // The largest signed 64-bit integer is 2^63 - 1, which a double cannot hold: it rounds up
        // to 2^63. A check that compares doubles with "greater than" would let this value through,
        // so the limit itself must be refused.
        QTest::newRow("id of exactly 2^63")
            << R"([{"id":9223372036854775808,"createdAt":"2026-12-01T10:00:00"}])" << false << ""
            << "" << false;
        QTest::newRow("fractional id") << R"([{"id":12.5,"createdAt":"2026-12-01T10:00:00"}])" << false << ""
                                       << "" << false;
    }
    // Each item of a list is one row; a text that is no list is one the move
    // to rows could not read, still kept under the key.
    void readingStoredItems() {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (doc.isArray()) {
            // Rows are filed by position and not through seed(), because some of these items have
            // no usable id. The started flag is not set either, yet the stored rows alone keep the
            // welcome item from taking first place.
            for (qsizetype i = 0; i < doc.array().size(); ++i)
                prefs->seedRecord(
                    storageKey(), QString::number(i),
                    QString::fromUtf8(
                        QJsonDocument(doc.array().at(i).toObject()).toJson(QJsonDocument::Compact)));
        } else {
            prefs->seed(storageKey(), text);
        }
        const QStringList rows = prefs->records(storageKey());
        if (!readable) {
            QVERIFY_THROWS_EXCEPTION(FormatError, await(notifier()->current()));
            // The list is in error: the bell shows nothing, what is stored is left as it was.
            QCOMPARE(unreadCount(), 0);
            QCOMPARE(prefs->records(storageKey()), rows);
            // For a text that is no list, the plain value must still be there after the failed
            // load. For a list none was ever seeded, so the value stays invalid.
            QCOMPARE(prefs->stored(storageKey()).isValid(), !doc.isArray());
            return;
        }
        // value(0) gives a default item when the list is empty, so a wrong result fails a
        // comparison instead of stopping the program.
        const AppNotification n = await(notifier()->current()).value(0);
        if (text.contains(QStringLiteral("1765706400000000")))
            QCOMPARE(n.id, QStringLiteral("1765706400000000"));
        QTEST(notifTypeName(n.type), "type");
        QTEST(n.titre, "titre");
        QTEST(n.lu, "lu");
    }

    void failedStoreLeavesTheListAsItWas() {
        seed({item("a", QDateTime::currentDateTime())});
        await(notifier()->current());
        // Store calls fail from here until the name is emptied again, so the error reaches the
        // caller of marquerToutLu().
        prefs->failWith(QStringLiteral("io_error"));
        QVERIFY_THROWS_EXCEPTION(std::exception, await(notifier()->marquerToutLu()));
        prefs->failWith(QString());
        // The list in memory must not run ahead of the store: after the failed write the item is
        // still unread.
        QVERIFY(!await(notifier()->current()).first().lu);
    }

    // An empty screen name means that the route leads nowhere and target() returns no value.
    void routesOpenTheirScreens_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("properties");
        QTest::newRow("quote") << "devis:q1"
                               << "DevisDetailScreen" << QVariantMap{{"devisId", "q1"}};
        QTest::newRow("prospect") << "prospect:p9"
                                  << "ProspectDetailScreen" << QVariantMap{{"prospectId", "p9"}};
        // The route carries just the id, so the reference shown by the screen is a fixed text.
        QTest::newRow("reservation") << "reservation:r2"
                                     << "ReservationDetailScreen"
                                     << QVariantMap{{"reservationId", "r2"}, {"reference", "Demande Zelka"}};
        QTest::newRow("dispute") << "litige:d7"
                                 << "DisputeDetailScreen" << QVariantMap{{"disputeId", "d7"}};
        QTest::newRow("booking links") << "lien"
                                       << "BookingLinkScreen" << QVariantMap{};
        // The split is made at the first colon, and whatever follows belongs to the id.
        QTest::newRow("id with colon") << "devis:a:b"
                                       << "DevisDetailScreen" << QVariantMap{{"devisId", "a:b"}};
        // The id is handed to the screen unchanged. Escaping happens where the request path is
        // built, as the rows of idsStayOnePathSegment() show.
        QTest::newRow("hostile id") << "reservation:../x"
                                    << "ReservationDetailScreen"
                                    << QVariantMap{{"reservationId", "../x"}, {"reference", "Demande Zelka"}};
        // This route takes no id, so the same word followed by a colon and text is not recognised.
        QTest::newRow("lien with id") << "lien:abc"
                                      << "" << QVariantMap{};
        QTest::newRow("unknown") << "promo:1"
                                 << "" << QVariantMap{};
        QTest::newRow("prefix only, other case") << "Devis:1"
                                                 << "" << QVariantMap{};
    }
    void routesOpenTheirScreens() {
        QFETCH(QString, route);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, properties);
        const std::optional<RouteTarget> target = NotificationRoutes::target(route);
        QCOMPARE(target.has_value(), !screen.isEmpty());
        if (!target)
            return;
        QCOMPARE(target->screen, screen);
        QCOMPARE(target->properties, properties);
    }

    void idsStayOnePathSegment_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "reservation"
                               << "r2"
                               << "/vovad/reservations/r2";
        // The slash has to be escaped, or the id would spread over two path segments and reach
        // another resource.
        QTest::newRow("parent") << "reservation"
                                << "../x"
                                << "/vovad/reservations/%2E%2E%2Fx";
        // Dots need escaping of their own, since ordinary percent-encoding leaves them as they are
        // and a bare ".." segment means the parent path.
        QTest::newRow("dots only") << "litige"
                                   << ".."
                                   << "/host/disputes/%2E%2E";
        // An unescaped question mark would end the path and turn the rest of the id into a query.
        QTest::newRow("query") << "litige"
                               << "d1?all=1"
                               << "/host/disputes/d1%3Fall%3D1";
        QTest::newRow("empty") << "litige"
                               << ""
                               << "/host/disputes/"; // refused by the REST client before sending
    }
    void idsStayOnePathSegment() {
        QFETCH(QString, kind);
        QFETCH(QString, id);
        QTEST(LinkedRecordLoader::pathFor(kind, id), "path");
    }

    void relativeTimes_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << qint64(59) << "À l'instant";
        // A negative age is a time ahead of now, for instance when two clocks disagree. It gets
        // the same words as an age under one minute.
        QTest::newRow("future") << qint64(-3600) << "À l'instant";
        QTest::newRow("1 min") << qint64(60) << "Il y a 1 min";
        // Units are cut, not rounded: 3599 / 60 gives 59 minutes, and in the next row 5400 / 3600
        // gives 1 hour.
        QTest::newRow("59 min 59 s") << qint64(3599) << "Il y a 59 min";
        QTest::newRow("90 min") << qint64(5400) << "Il y a 1 h";
        QTest::newRow("6 j 23 h") << qint64(6 * 86400 + 23 * 3600) << "Il y a 6 j";
        // From seven full days on the date itself is shown, day first: seven days before 14
        // December is 7 December. One hour less, in the row above, still counts as 6 days.
        QTest::newRow("7 days") << qint64(7 * 86400) << "07/12/2026";
    }
    void relativeTimes() {
        QFETCH(qint64, secondsAgo);
        // The present is passed in as a fixed moment, so the expected texts do not depend on when
        // the test runs.
        const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
        QTEST(NotificationsScreenModel::relativeTime(now.addSecs(-secondsAgo), now), "text");
    }

    void pushTestReports_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("report");
        // Without a message the report still begins with the two line breaks that would follow it,
        // and a missing device count is written as 0.
        QTest::newRow("bare, not sent")
            << QJsonObject{{"firebaseReady", false}, {"ok", false}}
            << "\n\nFirebase serveur : NON configuré ❌\nAppareils enregistrés : 0";
        // The closing hint appears when the push was sent. A ready server is not enough, as the
        // next row shows with ok set to false.
        QTest::newRow("bare, sent")
            << QJsonObject{{"firebaseReady", true}, {"ok", true}}
            << "\n\nFirebase serveur : configuré ✅\nAppareils enregistrés : 0\n\nSi le push n'arrive pas, "
               "vérifie que les variables FIREBASE_* pointent vers « zelka-event ».";
        QTest::newRow("full") << QJsonObject{{"message", "Envoyé"},
                                             {"firebaseReady", true},
                                             {"deviceTokens", 2},
                                             {"ok", false}}
                              << "Envoyé\n\nFirebase serveur : configuré ✅\nAppareils enregistrés : 2";
    }
    void pushTestReports() {
        QFETCH(QJsonObject, answer);
        QTEST(NotificationsScreenModel::pushTestReport(answer), "report");
    }
};

// The generated file below must come after the class, because Q_OBJECT is used in a .cpp file and
// the generated code needs the full class definition.
QTEST_MAIN(NotificationsTest)
#include "tst_notifications.moc"
