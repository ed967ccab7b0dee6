// Occupation control: which reservation covers a day noted on a device
// anywhere from UTC-12 to UTC+14, the verdict given on every read, what a
// noted day refuses, removal, and the limits of the organisation.
#include "booking_link/bookingrules.h"
#include "bookingsupport.h"

#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

// Checks the days on which staff note a space as occupied against its reservations. coveredDay()
// calls the matching rule directly with instants. The other tests go through the server, using
// note() to record a day, reserve() to record a booking and occupations() to read days and
// verdicts back. A noted day without a matching reservation is an anomaly, and the verdict is
// worked out at reading time, so the order in which days and bookings are recorded must not
// matter. Every test relies on init() for a world with no noted days.
class TestServerBookingOccupations : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void coveredDay_data();
    void coveredDay();
    void verdictFollowsTheReservations();
    void addRefusals_data();
    void addRefusals();
    void removal();
    void removedSpaceTakesItsDays();
    void otherOrganisationsAndStaffAreKeptOut();

  private:
    ApiReply note(const QString &date, const QJsonValue &noteText = QJsonValue::Undefined);
    QJsonObject occupations() { return w.api->get("/vovad/booking-links/occupations").object(); }
    void reserve(const QJsonObject &reservation);
    BookingWorld w;
};

void TestServerBookingOccupations::init() {
    const QString problem = w.start("occupation");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Leaves the "note" key out when noteText is undefined. That is a different case from a blank
// text, which is sent as it is.
ApiReply TestServerBookingOccupations::note(const QString &date, const QJsonValue &noteText) {
    QJsonObject body{{"espaceId", w.space}, {"date", date}};
    if (!noteText.isUndefined())
        body.insert("note", noteText);
    return w.api->post("/vovad/booking-links/occupations", body);
}

// Adds the world's space, so callers give only what matters to them, such as dates or status. A
// failed comparison here ends this helper, not the calling test, though the test is still reported
// as failed.
void TestServerBookingOccupations::reserve(const QJsonObject &reservation) {
    QJsonObject body = reservation;
    body.insert("espaceId", w.space);
    QCOMPARE(w.api->post("/vovad/reservations", body).status, 201);
}

// Turns an ISO instant into milliseconds since the epoch. The strings need their final Z: without
// it Qt would read them as local time and the table would depend on the machine's time zone.
static qint64 ms(const char *iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

void TestServerBookingOccupations::coveredDay_data() {
    QTest::addColumn<qint64>("noted"); // noon of the device's day, in UTC
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<bool>("covered");
    // A noted day reaches twelve hours either side of its noon, here from 10 June 00:00 to 11 June
    // 00:00 UTC.
    const qint64 utcNoon = ms("2030-06-10T12:00:00.000Z");
    QTest::newRow("evening of the same day, UTC")
        << utcNoon << ms("2030-06-10T18:00:00.000Z") << ms("2030-06-10T23:00:00.000Z") << true;
    QTest::newRow("morning of the same day, UTC")
        << utcNoon << ms("2030-06-10T08:00:00.000Z") << ms("2030-06-10T10:00:00.000Z") << true;
    QTest::newRow("next day, UTC") << utcNoon << ms("2030-06-11T08:00:00.000Z")
                                   << ms("2030-06-11T20:00:00.000Z") << false;
    // Ends one minute before the day begins, which guards the lower edge.
    QTest::newRow("ended the day before, UTC")
        << utcNoon << ms("2030-06-09T10:00:00.000Z") << ms("2030-06-09T23:59:00.000Z") << false;
    // Neither end of this reservation falls inside the day, so a rule that looked only at whether
    // start or end lies within it would miss the case.
    QTest::newRow("a week around it")
        << utcNoon << ms("2030-06-07T00:00:00.000Z") << ms("2030-06-14T00:00:00.000Z") << true;
    // UTC+14: the day of 10 June runs from 9 June 10:00 to 10 June 10:00 UTC.
    const qint64 eastNoon = ms("2030-06-09T22:00:00.000Z");
    // 09:00 UTC is 23:00 on 10 June at UTC+14, an hour before that day ends.
    QTest::newRow("late on the day, UTC+14")
        << eastNoon << ms("2030-06-10T09:00:00.000Z") << ms("2030-06-10T09:30:00.000Z") << true;
    // Start and end are equal: a reservation with no length still covers the day it falls on.
    // 11:00 UTC is 01:00 on 10 June there.
    QTest::newRow("early on the day, UTC+14")
        << eastNoon << ms("2030-06-09T11:00:00.000Z") << ms("2030-06-09T11:00:00.000Z") << true;
    // In UTC this is still 10 June, but at UTC+14 it is already 01:00 on 11 June. Comparing UTC
    // dates would wrongly report it as covered.
    QTest::newRow("next morning, UTC+14")
        << eastNoon << ms("2030-06-10T11:00:00.000Z") << ms("2030-06-10T12:00:00.000Z") << false;
    // UTC-10: the day of 10 June runs from 10 June 10:00 to 11 June 10:00 UTC.
    const qint64 westNoon = ms("2030-06-10T22:00:00.000Z");
    // The reverse case: the UTC date is 11 June, yet at UTC-10 it is 22:00 on 10 June.
    QTest::newRow("late on the day, UTC-10")
        << westNoon << ms("2030-06-11T08:00:00.000Z") << ms("2030-06-11T08:00:00.000Z") << true;
    QTest::newRow("evening before, UTC-10")
        << westNoon << ms("2030-06-10T09:00:00.000Z") << ms("2030-06-10T09:59:00.000Z") << false;
}

void TestServerBookingOccupations::coveredDay() {
    QFETCH(qint64, noted);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(bool, covered);
    // A plain function of three instants: the time zone is never passed, because the noted noon
    // already carries it.
    QCOMPARE(booking::coversNotedDay(noted, start, end), covered);
}

void TestServerBookingOccupations::verdictFollowsTheReservations() {
    // Starts at 17:00, five hours after the noted noon. It matches because the whole day counts,
    // not the instant that was sent.
    reserve({{"reference", "RES-0042"},
             {"dateDebut", "2030-06-10T17:00:00.000Z"},
             {"dateFin", "2030-06-10T23:00:00.000Z"}});
    // A cancelled reservation must not cover its day, so 12 June stays an anomaly. It also has no
    // end date.
    reserve({{"reference", "RES-0043"}, {"dateDebut", "2030-06-12T17:00:00.000Z"}, {"statut", "ANNULE"}});

    const ApiReply covered = note("2030-06-10T12:00:00.000Z", "  Mariage Koné ");
    QCOMPARE(covered.status, 201);
    QCOMPARE(covered.object().value("anomalie"), QJsonValue(false));
    QCOMPARE(covered.object().value("reservation").toObject().value("reference").toString(),
             QStringLiteral("RES-0042"));
    QCOMPARE(note("2030-06-12T12:00:00.000Z", "   ").status, 201); // only a cancelled booking that day
    QCOMPARE(note("2030-06-11T12:00:00.000Z").status, 201);

    QJsonObject answer = occupations();
    // 11 June has no reservation and 12 June only a cancelled one; 10 June is covered.
    QCOMPARE(answer.value("anomalies").toInt(), 2);
    const QJsonArray list = answer.value("occupations").toArray();
    QCOMPARE(list.size(), 3);
    QStringList dates;
    for (const QJsonValue &o : list)
        dates << o["date"].toString();
    // Latest day first. The days were noted in the order 10, 12, 11, so a list sorted by time of
    // entry would fail here.
    QCOMPARE(dates, (QStringList{"2030-06-12T12:00:00.000Z", "2030-06-11T12:00:00.000Z",
                                 "2030-06-10T12:00:00.000Z"}));
    const QJsonObject last = list[2].toObject();
    QCOMPARE(last.value("espaceNom").toString(), QStringLiteral("Salle Akwaba"));
    QCOMPARE(last.value("note").toString(), QStringLiteral("Mariage Koné"));
    // A blank note is dropped, key included, whereas a missing reservation is sent as an explicit
    // null two lines below.
    QVERIFY(!list[0].toObject().contains("note"));
    QCOMPARE(list[0].toObject().value("anomalie"), QJsonValue(true));
    QVERIFY(list[0].toObject().value("reservation").isNull());

    // A booking recorded afterwards clears the anomaly; it reads by its id
    // when it has no reference.
    reserve({{"dateDebut", "2030-06-11T09:00:00.000Z"}});
    answer = occupations();
    QCOMPARE(answer.value("anomalies").toInt(), 1);
    const QJsonObject middle = answer.value("occupations")[1].toObject();
    QCOMPARE(middle.value("anomalie"), QJsonValue(false));
    QVERIFY(!middle.value("reservation").toObject().value("reference").toString().isEmpty());
}

// SPACE and OTHER are placeholders, as the table is built before init() has created any space. The
// test swaps in the real ids.
void TestServerBookingOccupations::addRefusals_data() {
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::newRow("no space") << QJsonObject{{"date", "2030-06-10T12:00:00.000Z"}} << 400;
    QTest::newRow("no date") << QJsonObject{{"espaceId", "SPACE"}} << 400;
    QTest::newRow("date without zone")
        << QJsonObject{{"espaceId", "SPACE"}, {"date", "2030-06-10T12:00:00.000"}} << 400;
    // A bare day is refused because it does not say where the device's noon lies in UTC, and the
    // matching rule needs that instant.
    QTest::newRow("a day only") << QJsonObject{{"espaceId", "SPACE"}, {"date", "2030-06-10"}} << 400;
    QTest::newRow("note as number") << QJsonObject{{"espaceId", "SPACE"},
                                                   {"date", "2030-06-10T12:00:00.000Z"},
                                                   {"note", 3}}
                                    << 400;
    // The body is valid in every other respect, so 404 comes from the space alone, which reads as
    // missing to this organisation.
    QTest::newRow("another organisation's space")
        << QJsonObject{{"espaceId", "OTHER"}, {"date", "2030-06-10T12:00:00.000Z"}} << 404;
}

void TestServerBookingOccupations::addRefusals() {
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    if (body.value("espaceId") == QJsonValue("SPACE"))
        body.insert("espaceId", w.space);
    if (body.value("espaceId") == QJsonValue("OTHER"))
        body.insert("espaceId", w.otherOrgSpace);
    QCOMPARE(w.api->post("/vovad/booking-links/occupations", body).status, status);
    // Whatever the reason for the refusal, no day may have been stored.
    QCOMPARE(occupations().value("occupations").toArray(), QJsonArray());
}

void TestServerBookingOccupations::removal() {
    const QString id = note("2030-06-10T12:00:00.000Z").object().value("id").toString();
    QCOMPARE(note("2030-06-11T12:00:00.000Z").status, 201);
    const QString path = "/vovad/booking-links/occupations/" + id + "/delete";
    QCOMPARE(w.api->send("PATCH", path).status, 200);
    // Unlike disabling a link, removal does not repeat: the day is gone, so the second call finds
    // nothing.
    QCOMPARE(w.api->send("PATCH", path).status, 404);
    const QJsonObject answer = occupations();
    QCOMPARE(answer.value("occupations").toArray().size(), 1);
    // No reservation exists in this test, so both days were anomalies. The count must drop with
    // the removed day and not keep it at 2.
    QCOMPARE(answer.value("anomalies").toInt(), 1);
}

void TestServerBookingOccupations::removedSpaceTakesItsDays() {
    QCOMPARE(note("2030-06-10T12:00:00.000Z").status, 201);
    QCOMPARE(w.api->send("DELETE", "/vovad/espaces/" + w.space).status, 200);
    // Compares the full answer, so both the list and the anomaly count must be cleared when the
    // space goes.
    QCOMPARE(occupations(), (QJsonObject{{"anomalies", 0}, {"occupations", QJsonArray()}}));
}

void TestServerBookingOccupations::otherOrganisationsAndStaffAreKeptOut() {
    const QString theirs =
        w.as(w.otherOrgToken, "POST", "/vovad/booking-links/occupations",
             QJsonObject{{"espaceId", w.otherOrgSpace}, {"date", "2030-06-10T12:00:00.000Z"}})
            .object()
            .value("id")
            .toString();
    QVERIFY(!theirs.isEmpty());
    QCOMPARE(occupations().value("occupations").toArray(), QJsonArray());
    QCOMPARE(w.api->send("PATCH", "/vovad/booking-links/occupations/" + theirs + "/delete").status, 404);
    // The other organisation still has its day, so the 404 above did not hide a removal that went
    // through.
    QCOMPARE(w.as(w.otherOrgToken, "GET", "/vovad/booking-links/occupations")
                 .object()
                 .value("occupations")
                 .toArray()
                 .size(),
             1);

    const Session cashier = inviteAndJoin(*w.api, w.ownerToken, "caissier");
    QVERIFY(cashier.ok());
    // The cashier may not even read the occupations, so the check on the role has to cover GET as
    // well as the writes.
    QCOMPARE(w.as(cashier.accessToken, "GET", "/vovad/booking-links/occupations").status, 403);
    QCOMPARE(w.as(cashier.accessToken, "POST", "/vovad/booking-links/occupations",
                  QJsonObject{{"espaceId", w.space}, {"date", "2030-06-10T12:00:00.000Z"}})
                 .status,
             403);
}

// Needs only QCoreApplication, so no display is required. The .moc include must stay after the
// class, whose Q_OBJECT code it supplies.
QTEST_GUILESS_MAIN(TestServerBookingOccupations)
#include "tst_server_booking_occupations.moc"
