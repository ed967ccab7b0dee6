// A space's month and its blocked dates: the UTC instants accepted, the
// ranges and reservations a month shows, and removal.
#include "espaces/espacerules.h"
#include "espacesupport.h"

#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

// Checks how blocked dates are read, stored and shown by month, mostly over HTTP against a server
// and a management space that init() creates afresh for each data row. Only utcInstants() calls
// the parser directly; the other tests go through block() and month(), which wrap the two
// requests. A blocked range enters by block(), must show up in each month it touches, and leaves
// by its id. The calendar also shows the space's reservations, so tests create those too and
// compare both lists.
class TestServerEspacesCalendar : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void utcInstants_data();
    void utcInstants();
    void blockRange();
    void blockRefusals_data();
    void blockRefusals();
    void monthShowsWhatTouchesIt_data();
    void monthShowsWhatTouchesIt();
    void monthKeepsToItsSpace();
    void monthRefusals_data();
    void monthRefusals();
    void unblock();

  private:
    // Undefined stands for a reason that is not sent at all, which differs from sending an empty
    // one; blockRange() needs both.
    ApiReply block(const QString &debut, const QString &fin, const QJsonValue &motif = QJsonValue::Undefined);
    QJsonObject month(int year, int month);
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<ApiClient> m_api;
    QString m_space;
};

void TestServerEspacesCalendar::init() {
    m_server = std::make_unique<ServerFixture>();
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
    m_api = m_server->newClient();
    const Session s = registerAccount(*m_api, "calendrier@x.ci");
    QVERIFY(s.ok());
    m_api->bearer = s.accessToken;
    m_space = m_api->post("/vovad/espaces", managementSpaceBody()).object().value("id").toString();
    // The id goes into nearly every path below, so a failed creation stops here instead of turning
    // up as puzzling 404 answers later.
    QVERIFY(!m_space.isEmpty());
}

ApiReply TestServerEspacesCalendar::block(const QString &debut, const QString &fin, const QJsonValue &motif) {
    QJsonObject body{{"dateDebut", debut}, {"dateFin", fin}};
    if (!motif.isUndefined())
        body.insert("motif", motif);
    return m_api->post("/vovad/espaces/" + m_space + "/blocages", body);
}

QJsonObject TestServerEspacesCalendar::month(int year, int month) {
    // A refused request is only logged, because QCOMPARE cannot be used in a function that returns
    // a value. The caller then gets an object without the calendar's fields, and its own checks
    // fail.
    const ApiReply reply = m_api->get(
        QStringLiteral("/vovad/espaces/%1/calendrier?annee=%2&mois=%3").arg(m_space).arg(year).arg(month));
    if (reply.status != 200)
        qWarning() << reply.status << reply.body;
    return reply.object();
}

void TestServerEspacesCalendar::utcInstants_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("accepted");
    // Just one spelling is accepted: date, time, three digits of milliseconds and a capital Z. The
    // refused rows each depart from it in one respect, or name a day or time that does not exist.
    QTest::newRow("UTC with milliseconds") << QJsonValue("2025-03-01T23:00:00.000Z") << true;
    QTest::newRow("last minute of a day") << QJsonValue("2025-12-31T23:59:59.999Z") << true;
    QTest::newRow("29 February of a leap year") << QJsonValue("2024-02-29T12:00:00.000Z") << true;
    QTest::newRow("29 February otherwise") << QJsonValue("2025-02-29T12:00:00.000Z") << false;
    QTest::newRow("31 April") << QJsonValue("2025-04-31T00:00:00.000Z") << false;
    // ISO 8601 has allowed 24:00 for the end of a day, and a general parser may turn it into
    // midnight of the next day. Here it is refused.
    QTest::newRow("hour 24") << QJsonValue("2025-03-01T24:00:00.000Z") << false;
    QTest::newRow("minute 60") << QJsonValue("2025-03-01T10:60:00.000Z") << false;
    QTest::newRow("no milliseconds") << QJsonValue("2025-03-01T23:00:00Z") << false;
    QTest::newRow("no zone") << QJsonValue("2025-03-01T23:00:00.000") << false;
    QTest::newRow("an offset") << QJsonValue("2025-03-01T23:00:00.000+01:00") << false;
    QTest::newRow("lower-case z") << QJsonValue("2025-03-01T23:00:00.000z") << false;
    QTest::newRow("a day only") << QJsonValue("2025-03-01") << false;
    // This is the first row's instant in milliseconds since 1970, so it is refused for being a
    // number and not for its value.
    QTest::newRow("a number") << QJsonValue(1740870000000.0) << false;
    QTest::newRow("missing") << QJsonValue() << false;
}

void TestServerEspacesCalendar::utcInstants() {
    QFETCH(QJsonValue, value);
    QFETCH(bool, accepted);
    const auto parsed = espaces::parseUtcInstant(value);
    // Has to come before the dereference below, which is only defined when there is a value.
    QCOMPARE(parsed.has_value(), accepted);
    // Formatting the parsed instant must give back the exact text, which proves that neither the
    // zone nor the milliseconds were lost on the way.
    if (accepted)
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(*parsed, Qt::UTC).toString(Qt::ISODateWithMs),
                 value.toString());
}

void TestServerEspacesCalendar::blockRange() {
    // The reason is sent with blanks around it and comes back trimmed, while the two instants come
    // back exactly as sent.
    const ApiReply created = block("2030-03-09T23:00:00.000Z", "2030-03-11T22:59:00.000Z", "  Maintenance ");
    QCOMPARE(created.status, 201);
    const QJsonObject range = created.object();
    QVERIFY(!range.value("id").toString().isEmpty());
    QCOMPARE(range.value("espaceId").toString(), m_space);
    QCOMPARE(range.value("dateDebut").toString(), QStringLiteral("2030-03-09T23:00:00.000Z"));
    QCOMPARE(range.value("dateFin").toString(), QStringLiteral("2030-03-11T22:59:00.000Z"));
    QCOMPARE(range.value("motif").toString(), QStringLiteral("Maintenance"));

    // A single day, and a blank reason, are fine.
    for (const QJsonValue &motif : {QJsonValue(QJsonValue::Undefined), QJsonValue(""), QJsonValue("   ")}) {
        // Absent, empty and blank reasons all end up as the default text. The same day is blocked
        // three times over, and each is accepted: ranges may overlap or repeat.
        const ApiReply day = block("2030-04-01T00:00:00.000Z", "2030-04-01T23:59:00.000Z", motif);
        QCOMPARE(day.status, 201);
        QCOMPARE(day.object().value("motif").toString(), QStringLiteral("Bloqué"));
    }
    const QJsonArray all = m_api->get("/vovad/espaces/" + m_space + "/blocages").array();
    // One range from the start of the test plus three from the loop. The first one created also
    // has the earliest date, and it must come first.
    QCOMPARE(all.size(), 4);
    QCOMPARE(all.first().toObject(), range);
}

void TestServerEspacesCalendar::blockRefusals_data() {
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("message");
    // One message covers both dates: whether one is absent, in the wrong format or an impossible
    // day, the text is the same and does not say which.
    const QString dates = "« dateDebut » et « dateFin » sont requis, en UTC : « AAAA-MM-JJTHH:MM:SS.mmmZ »";
    // The end is one minute before the start, 23:59 against 00:00 of the next day, so the
    // comparison has to look at the time and not just at the day.
    QTest::newRow("end before start")
        << QJsonObject{{"dateDebut", "2030-03-02T00:00:00.000Z"}, {"dateFin", "2030-03-01T23:59:00.000Z"}}
        << "« dateFin » précède « dateDebut »";
    QTest::newRow("local time") << QJsonObject{{"dateDebut", "2030-03-02T00:00:00.000"},
                                               {"dateFin", "2030-03-02T23:59:00.000"}}
                                << dates;
    QTest::newRow("no end") << QJsonObject{{"dateDebut", "2030-03-02T00:00:00.000Z"}} << dates;
    QTest::newRow("impossible day") << QJsonObject{{"dateDebut", "2030-02-30T00:00:00.000Z"},
                                                   {"dateFin", "2030-03-02T23:59:00.000Z"}}
                                    << dates;
    QTest::newRow("reason as number") << QJsonObject{{"dateDebut", "2030-03-02T00:00:00.000Z"},
                                                     {"dateFin", "2030-03-02T23:59:00.000Z"},
                                                     {"motif", 4}}
                                      << "« motif » doit être un texte";
}

void TestServerEspacesCalendar::blockRefusals() {
    QFETCH(QJsonObject, body);
    QFETCH(QString, message);
    const ApiReply reply = m_api->post("/vovad/espaces/" + m_space + "/blocages", body);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.errorCode(), QStringLiteral("VALIDATION_ERROR"));
    QCOMPARE(reply.errorMessage(), message);
    // Nothing may be stored by a refused request, even when one of its two dates was valid.
    QCOMPARE(m_api->get("/vovad/espaces/" + m_space + "/blocages").array(), QJsonArray());
}

// A month reaches somewhat beyond its UTC limits, so that devices in other time zones find what
// falls in their own month. For example, 21:00 UTC on 28 February is 01:00 on 1 March at UTC+4, so
// March shows it as well as February. The row inside February shows that the margin is limited: a
// range from the 10th to the 12th appears in no neighbouring month.
void TestServerEspacesCalendar::monthShowsWhatTouchesIt_data() {
    QTest::addColumn<QString>("debut");
    QTest::addColumn<QString>("fin");
    QTest::addColumn<QList<int>>("months"); // of 2030, among 1 to 4, that show it
    QTest::newRow("across two months") << "2030-01-30T00:00:00.000Z"
                                       << "2030-02-02T23:59:00.000Z" << QList<int>{1, 2};
    QTest::newRow("inside one month") << "2030-02-10T00:00:00.000Z"
                                      << "2030-02-12T23:59:00.000Z" << QList<int>{2};
    // Early hours of 1 March on a device at UTC+4: still 28 February in UTC.
    QTest::newRow("early 1 March, east of UTC") << "2030-02-28T21:00:00.000Z"
                                                << "2030-02-28T23:30:00.000Z" << QList<int>{2, 3};
    // Late evening of 31 March on a device at UTC-5: already 1 April in UTC.
    QTest::newRow("late 31 March, west of UTC") << "2030-04-01T01:00:00.000Z"
                                                << "2030-04-01T04:00:00.000Z" << QList<int>{3, 4};
    QTest::newRow("whole quarter") << "2030-01-01T00:00:00.000Z"
                                   << "2030-04-30T23:59:00.000Z" << QList<int>{1, 2, 3, 4};
}

void TestServerEspacesCalendar::monthShowsWhatTouchesIt() {
    QFETCH(QString, debut);
    QFETCH(QString, fin);
    QFETCH(QList<int>, months);
    QCOMPARE(block(debut, fin).status, 201);
    // The reservation has the same dates as the blocked range, so both lists are held to one rule
    // and can share one expected count.
    QCOMPARE(m_api
                 ->post("/vovad/reservations",
                        QJsonObject{{"espaceId", m_space}, {"dateDebut", debut}, {"dateFin", fin}})
                 .status,
             201);
    // All four months are asked, including those that must show nothing, so a range that appears
    // too widely fails as well.
    for (int m = 1; m <= 4; ++m) {
        const QJsonObject answer = month(2030, m);
        // The answer repeats the month. This also catches a refused request, whose object has no
        // "mois" and would otherwise pass for an empty month.
        QCOMPARE(answer.value("mois").toInt(), m);
        const int expected = months.contains(m) ? 1 : 0;
        QCOMPARE(answer.value("blocages").toArray().size(), expected);
        QCOMPARE(answer.value("reservations").toArray().size(), expected);
        if (expected)
            QCOMPARE(answer.value("blocages")[0].toObject().value("dateDebut").toString(), debut);
    }
}

void TestServerEspacesCalendar::monthKeepsToItsSpace() {
    const QString other = m_api->post("/vovad/espaces", listingBody()).object().value("id").toString();
    // All six are accepted at creation, but June shows only the first two. The others are
    // cancelled, have an unreadable date, belong to the other space or name no space.
    const QList<QJsonObject> reservations{
        {{"espaceId", m_space},
         {"dateDebut", "2030-06-10T10:00:00.000Z"},
         {"dateFin", "2030-06-10T22:00:00.000Z"}},
        {{"espaceId", m_space}, {"dateDebut", "2030-06-12T10:00:00Z"}}, // a one-day booking
        {{"espaceId", m_space}, {"dateDebut", "2030-06-14T10:00:00.000Z"}, {"statut", "ANNULE"}},
        {{"espaceId", m_space}, {"dateDebut", "pas une date"}},
        {{"espaceId", other}, {"dateDebut", "2030-06-16T10:00:00.000Z"}},
        {{"dateDebut", "2030-06-18T10:00:00.000Z"}},
    };
    for (const QJsonObject &r : reservations)
        QCOMPARE(m_api->post("/vovad/reservations", r).status, 201);
    // Covers the whole of June on the other space, so the empty list of blocked dates checked
    // below can only come from filtering by space.
    QCOMPARE(m_api
                 ->post("/vovad/espaces/" + other + "/blocages",
                        QJsonObject{{"dateDebut", "2030-06-01T00:00:00.000Z"},
                                    {"dateFin", "2030-06-30T23:59:00.000Z"}})
                 .status,
             201);

    const QJsonObject june = month(2030, 6);
    QCOMPARE(june.value("annee").toInt(), 2030);
    QCOMPARE(june.value("blocages").toArray(), QJsonArray());
    const QJsonArray shown = june.value("reservations").toArray();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].toObject().value("dateFin").toString(), QStringLiteral("2030-06-10T22:00:00.000Z"));
    // This reservation had no end, so its start is given as the end. The text is unchanged,
    // without milliseconds: reservations accept a looser format than blocked dates do.
    QCOMPARE(shown[1].toObject().value("dateFin").toString(), QStringLiteral("2030-06-12T10:00:00Z"));
}

void TestServerEspacesCalendar::monthRefusals_data() {
    // Each row brings its own question mark, so the empty one asks for the calendar with no query
    // at all.
    QTest::addColumn<QString>("query");
    QTest::newRow("no query") << "";
    QTest::newRow("no year") << "?mois=3";
    QTest::newRow("no month") << "?annee=2030";
    QTest::newRow("month 0") << "?annee=2030&mois=0";
    QTest::newRow("month 13") << "?annee=2030&mois=13";
    QTest::newRow("month as word") << "?annee=2030&mois=mars";
    QTest::newRow("year as word") << "?annee=deux&mois=3";
}

void TestServerEspacesCalendar::monthRefusals() {
    QFETCH(QString, query);
    const ApiReply reply = m_api->get("/vovad/espaces/" + m_space + "/calendrier" + query);
    QCOMPARE(reply.status, 400);
    // One message serves for a missing, unreadable or out-of-range value, and it states the limits
    // that the rows with month 0 and month 13 step over.
    QCOMPARE(reply.errorMessage(), QStringLiteral("« annee » et « mois » (1 à 12) sont requis"));
}

void TestServerEspacesCalendar::unblock() {
    const QString first =
        block("2030-07-01T00:00:00.000Z", "2030-07-02T23:59:00.000Z").object().value("id").toString();
    // A second range in the same month shows that the removal takes only the one whose id is in
    // the path.
    QCOMPARE(block("2030-07-05T00:00:00.000Z", "2030-07-05T23:59:00.000Z").status, 201);
    const QString path = "/vovad/espaces/" + m_space + "/blocages/" + first;
    const ApiReply removed = m_api->send("DELETE", path);
    QCOMPARE(removed.status, 200);
    QCOMPARE(removed.object(), QJsonObject());
    // Once removed, the range is unknown: repeating the removal gives 404, as for a space.
    QCOMPARE(m_api->send("DELETE", path).status, 404);
    // Read through the calendar and not the list of blocked dates, so that the month is shown to
    // follow a removal too.
    const QJsonArray left = month(2030, 7).value("blocages").toArray();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left[0].toObject().value("dateDebut").toString(), QStringLiteral("2030-07-05T00:00:00.000Z"));
}

// No test here needs a graphical application, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestServerEspacesCalendar)
#include "tst_server_espaces_calendar.moc"
