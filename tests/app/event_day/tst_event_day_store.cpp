/*
 * Checks the event day's device lists without a window: how codes are split and built, which
 * stored records read, what the sheets turn into records, and what a check-in changes. Before each
 * slot, and each data row, init installs new fake preferences, so no case sees another's records.
 * Most records are made by the tabs' own functions, written through EventDayStore and read back as
 * raw text by stored(), which shows what was really written. The last two slots hold the fake's
 * answers back and let Interleaved release them, so that several writes overlap.
 */
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

#include "await.h"
#include "core/api/api_exception.h"
#include "core/event_day/event_day_codes.h"
#include "core/event_day/event_day_records.h"
#include "core/event_day/event_day_store.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/reservations/data/event_day_tabs.h"

namespace {
// Used both to set the current account and as the store's argument; stored() builds its keys from
// it, so the two must agree to see the same rows.
const QString kAccount = QStringLiteral("acct-jour-j");
using Kind = EventDayStore::Kind;
using Outcome = EventDayStore::CheckIn::Outcome;

// Text that does not parse gives an empty object, so a slip in an expected value shows as a
// mismatch and never as a crash.
QJsonObject object(const char *text) {
    return QJsonDocument::fromJson(text).object();
}

// The 250 milliseconds are there to be kept: the stored text must end in 18:05:07.250. No zone is
// given, so both moments are local time, and the departure falls after midnight on the next day.
const QDateTime kArrival(QDate(2026, 12, 19), QTime(18, 5, 7, 250));
const QDateTime kDeparture(QDate(2026, 12, 20), QTime(1, 40));

// Goes through the same function as the tab's sheet but fixes the id, which makes the code
// predictable: reservation r_1 and id 111 give PERS_r_1_111.
PersonnelMembre membre(const QString &reservationId, const QString &id, const QString &nom) {
    return EventDayTabModel::newMembre(reservationId, nom, QStringLiteral("Awa"), QString(),
                                       QStringLiteral("securite"), QString(), QString(), id);
}

// The provider's counterpart: a quote of 150000 with a deposit paid, so neither settled nor rated
// unless a test says so.
Prestataire prestataire(const QString &reservationId, const QString &id, const QString &nom) {
    return EventDayTabModel::newPrestataire(reservationId, nom, QStringLiteral("dj"), QString(), QString(),
                                            QStringLiteral("150000"), QString(), QStringLiteral("acompte"),
                                            QString(), id);
}

// Waits for the check-in to finish before returning. The slots on overlapping writes call the
// store themselves, since this helper would run the tasks one after the other.
EventDayStore::CheckIn checkIn(Kind kind, const QString &code, const QDateTime &at = kArrival) {
    return await(EventDayStore::checkIn(kAccount, kind, code, at));
}

// Runs several tasks at once, the store answering their calls one at a
// time in arrival order: every interleaving of their reads and writes that
// one process can produce.
struct Interleaved {
    // Borrowed, not owned. It is filled by position in Interleaved run{prefs}, so it has to stay
    // the first member.
    FakePreferences *prefs;
    // Tasks started and not yet finished; run() turns until it is back to 0.
    int pending = 0;
    // A QCoro task starts when called and runs to its first wait, so the task is already under way
    // when track() returns, and goes on although the callers drop the returned object. The result
    // is written through out, which must live until run() is over; an optional still empty then
    // means the task did not finish.
    template <typename T> QCoro::Task<void> track(QCoro::Task<T> task, std::optional<T> *out) {
        ++pending;
        *out = co_await std::move(task);
        --pending;
    }
    // Separate because there is no std::optional<void>: for these tasks only the counter tells
    // that they are done.
    QCoro::Task<void> trackVoid(QCoro::Task<void> task) {
        ++pending;
        co_await std::move(task);
        --pending;
    }
    // Each turn lets the tasks advance to their next store call, then releases the answers held
    // meanwhile. The limit of 1000 turns makes a task that never ends fail the checks afterwards
    // instead of blocking the test run.
    void run() {
        for (int turns = 0; pending > 0 && turns < 1000; ++turns) {
            QCoreApplication::processEvents();
            prefs->releaseHeld();
        }
        // Holding ends before the last release, so that calls made after run() are answered
        // normally.
        prefs->hold(false);
        prefs->releaseHeld();
        QCoreApplication::processEvents();
    }
};
} // namespace

// The event day's device lists of a reservation: the codes and the gate's
// reading of them, the stored records, and check-ins that stay whatever
// writes come in between.
class EventDayStoreTest : public QObject {
    Q_OBJECT
    FakePreferences *prefs = nullptr;

    // Reads the rows under the store's own key but parses them here, past the checks of
    // EventDayStore, so unexpected or lost keys stay visible. The rows keep the order the fake
    // gives them.
    QList<QJsonObject> stored(Kind kind, const QString &reservationId) {
        QList<QJsonObject> out;
        for (const QString &text : prefs->records(
                 Preferences::storageKeyFor(kAccount, EventDayStore::listKey(kind, reservationId))))
            out.append(QJsonDocument::fromJson(text.toUtf8()).object());
        return out;
    }

  private slots:
    // Qt Test calls init before every data row too, so prefs points to a new fake each time and
    // must not be kept from one case to the next.
    void init() {
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        Preferences::instance().setAccount(kAccount);
    }

    // The member key is what follows the last underscore, the prefix is what precedes the first,
    // and everything between is the reservation id, underscores included. Two underscores are
    // therefore the least a valid code can have.
    void codesTakenApart_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("route"); // 0 staff, 1 provider, 2 back end
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("reservationId");
        QTest::addColumn<QString>("memberKey");
        // Shaped like a generated member id: thirteen digits of milliseconds followed by four
        // more.
        const QString d = QStringLiteral("17660000000001234");
        // The parts are PERS, r, 1 and the member id; taking off the first and the last leaves r
        // and 1, joined again as r_1.
        QTest::newRow("underscores in the reservation id") << "PERS_r_1_" + d << 0 << true << "r_1" << d;
        QTest::newRow("provider") << "PREST_66f1c2_" + d << 1 << true << "66f1c2" << d;
        QTest::newRow("short reservation id") << "PERS_ab_" + d << 0 << true << "ab" << d;
        // One underscore leaves no room for a reservation: the split is invalid and both parts
        // come back empty, though the prefix still gives the route.
        QTest::newRow("prefix and member only") << "PERS_" + d << 0 << false << ""
                                                << "";
        QTest::newRow("prefix alone") << "PREST_" << 1 << false << ""
                                      << "";
        // Two underscores side by side are enough for the split, with an empty reservation id.
        // Refusing it is left to the lookup, which finds no such list.
        QTest::newRow("empty reservation id") << "PERS__" + d << 0 << true << "" << d;
        // The empty part between the two underscores is kept as a trailing one, a_, so the code
        // can be rebuilt letter for letter.
        QTest::newRow("empty parts inside") << "PERS_a__" + d << 0 << true << "a_" << d;
        QTest::newRow("empty member key") << "PERS_r1_" << 0 << true << "r1"
                                          << "";
        // Nothing is trimmed: the key with its blank is a different key, and such a code finds no
        // member in checkInsOnTheLists.
        QTest::newRow("trailing blank kept") << "PERS_r1_" + d + " " << 0 << true << "r1" << d + " ";
        // The route compares the prefix with its case, while the split does not look at the prefix
        // at all: this code goes to the back end although it splits like a staff code.
        QTest::newRow("lower case is not ours") << "pers_r1_" + d << 2 << true << "r1" << d;
        QTest::newRow("ticket") << "TKT_r1_VIP_" + d << 2 << true << "r1_VIP" << d;
        // Splitting succeeds here too, with BADGE in the reservation's place, so a valid split
        // alone does not make a code one of the device's; the route has to be asked first.
        QTest::newRow("back end badge") << "ZELKA_BADGE_ABCDEFGHJK" << 2 << true << "BADGE"
                                        << "ABCDEFGHJK";
    }
    void codesTakenApart() {
        QFETCH(QString, code);
        QFETCH(int, route);
        QFETCH(bool, valid);
        QFETCH(QString, reservationId);
        QFETCH(QString, memberKey);
        // The column holds plain numbers, so the order of the route's enumerators is part of what
        // this line fixes.
        QCOMPARE(int(EventDayCodes::routeOf(code)), route);
        const EventDayCodes::Split split = EventDayCodes::split(code);
        QCOMPARE(split.valid, valid);
        QCOMPARE(split.reservationId, reservationId);
        QCOMPARE(split.memberKey, memberKey);
        // What the device makes, it reads back whole.
        if (valid && route < 2 && !memberKey.contains(u' ')) {
            // Codes for the back end are not rebuilt, nor is the row whose key holds a blank. Rows
            // with an empty reservation id or member key are, and must still give back the same
            // text.
            const QString made = route == 0 ? EventDayCodes::staffCode(reservationId, memberKey)
                                            : EventDayCodes::providerCode(reservationId, memberKey);
            QCOMPARE(made, code);
        }
    }

    // An id is the time in milliseconds, thirteen digits here, followed by four drawn ones, which
    // makes 17 characters.
    void memberIdsAndTicketCodes() {
        QSet<QChar> drawn;
        // 400 ids give 1600 drawn digits, enough for each of the nine possible values to turn up
        // in practice, which the size check after the loop relies on.
        for (int i = 0; i < 400; ++i) {
            const QString id = EventDayCodes::newMemberId(1766000000000);
            QCOMPARE(id.size(), 17);
            QVERIFY(id.startsWith(u"1766000000000"));
            for (const QChar c : id.right(4)) {
                QVERIFY2(c >= u'0' && c <= u'8', qPrintable(id));
                drawn.insert(c);
            }
        }
        QCOMPARE(drawn.size(), 9); // every digit 0 to 8 comes up, never 9
        // An underscore inside an id would move the point where a code is split: only the part
        // after it would be taken for the member key.
        QVERIFY(!EventDayCodes::newMemberId().contains(u'_'));
        // The reservation id is cut to its first eight characters, 66f1c2d3, and the ticket type
        // is put in capitals without its blank, keeping the accent: ENTRÉEVIP.
        QCOMPARE(EventDayCodes::ticketCode(QStringLiteral("66f1c2d3e4f5a6b7"), QStringLiteral("Entrée VIP"),
                                           QStringLiteral("17660000000001234")),
                 QStringLiteral("TKT_66f1c2d3_ENTRÉEVIP_17660000000001234"));
        // An id shorter than eight characters is used whole, and an underscore in the type stays:
        // "vip_2 jours" becomes VIP_2JOURS.
        QCOMPARE(EventDayCodes::ticketCode(QStringLiteral("r1"), QStringLiteral("vip_2 jours"),
                                           QStringLiteral("1")),
                 QStringLiteral("TKT_r1_VIP_2JOURS_1"));
    }

    // Each row gives a stored record and the exact JSON it must become once read and written
    // again, which shows the defaults filled in and the keys dropped.
    void storedRecordsReadBack_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("staff");
        QTest::addColumn<QByteArray>("written"); // "" when the read must fail
        // A first name and a role left out are written back with their defaults, while the phone
        // stays out altogether: an absent phone is not the same as an empty one.
        QTest::newRow("staff without first name, role or phone")
            << QByteArray(R"({"id":"1","nom":"Koné","reservationId":"r","codeQr":"PERS_r_1"})") << true
            << QByteArray(
                   R"({"id":"1","nom":"Koné","prenom":"","poste":"agentTerrain","reservationId":"r","codeQr":"PERS_r_1"})");
        // Role tags are matched with their case, and an unknown one falls back to agentTerrain
        // instead of making the record unreadable.
        QTest::newRow("staff role in capitals is a field agent")
            << QByteArray(
                   R"({"id":"1","nom":"K","prenom":"A","poste":"Manager","reservationId":"r","codeQr":"c"})")
            << true
            << QByteArray(
                   R"({"id":"1","nom":"K","prenom":"A","poste":"agentTerrain","reservationId":"r","codeQr":"c"})");
        // A time without a zone comes back as it was, milliseconds included. A null departure
        // counts as none, and its key is not written again.
        QTest::newRow("staff arrival kept local")
            << QByteArray(
                   R"({"id":"1","nom":"K","poste":"securite","reservationId":"r","codeQr":"c","arriveeReelle":"2026-12-19T18:05:07.250","departReelle":null})")
            << true
            << QByteArray(
                   R"({"id":"1","nom":"K","prenom":"","poste":"securite","reservationId":"r","codeQr":"c","arriveeReelle":"2026-12-19T18:05:07.250"})");
        // Identifiers are not converted: a number where text is expected makes the read fail.
        QTest::newRow("staff id as a number")
            << QByteArray(R"({"id":1,"nom":"K","reservationId":"r","codeQr":"c"})") << true << QByteArray();
        QTest::newRow("staff arrival not a date")
            << QByteArray(R"({"id":"1","nom":"K","reservationId":"r","codeQr":"c","arriveeReelle":"hier"})")
            << true << QByteArray();
        // "DJ" is not the tag dj, so the type becomes autre. The quote written as 15000.0 equals
        // 15000, since JSON numbers are compared by value.
        QTest::newRow("provider defaults, DJ in capitals")
            << QByteArray(
                   R"({"id":"1","nom":"Son Plus","type":"DJ","montantDevis":15000,"reservationId":"r","codeQr":"c"})")
            << false
            << QByteArray(
                   R"({"id":"1","nom":"Son Plus","type":"autre","montantDevis":15000.0,"statutPaiement":"nonPaye","reservationId":"r","codeQr":"c"})");
        // Without a quote the amount reads as 0, and the settled status and the rating are carried
        // over unchanged.
        QTest::newRow("provider rated")
            << QByteArray(
                   R"({"id":"1","nom":"N","type":"traiteur","statutPaiement":"solde","reservationId":"r","codeQr":"c","note":4,"commentaireNote":"Bien"})")
            << false
            << QByteArray(
                   R"({"id":"1","nom":"N","type":"traiteur","montantDevis":0,"statutPaiement":"solde","reservationId":"r","codeQr":"c","note":4,"commentaireNote":"Bien"})");
        // A rating is a whole number of stars: 3.5 is refused rather than rounded.
        QTest::newRow("provider half a star")
            << QByteArray(R"({"id":"1","nom":"N","reservationId":"r","codeQr":"c","note":3.5})") << false
            << QByteArray();
        QTest::newRow("provider rating as text")
            << QByteArray(R"({"id":"1","nom":"N","reservationId":"r","codeQr":"c","note":"4"})") << false
            << QByteArray();
        // Within their range only: an arrival that would be written back
        // past year 9999, a rating or a quote beyond what the sheet takes.
        QTest::newRow("staff arrival past 9999 once local")
            << QByteArray(
                   R"({"id":"1","nom":"K","reservationId":"r","codeQr":"c","arriveeReelle":"9999-12-31T23:00:00-14:00"})")
            << true << QByteArray();
        // Midnight at +14:00 is 10:00 UTC on the day before year 1 begins, so in a zone behind
        // +14:00 the local date falls before 0001-01-01.
        QTest::newRow("staff departure before year 1 once local")
            << QByteArray(
                   R"({"id":"1","nom":"K","reservationId":"r","codeQr":"c","departReelle":"0001-01-01T00:00:00+14:00"})")
            << true << QByteArray();
        // 1e19 is above the largest signed 64-bit integer, about 9.2e18, so it has no integer
        // value to be compared with the allowed stars.
        QTest::newRow("provider rating beyond the integers")
            << QByteArray(R"({"id":"1","nom":"N","reservationId":"r","codeQr":"c","note":1e19})") << false
            << QByteArray();
        // Valid JSON and a finite number, but far outside any quote: being a number is not enough.
        QTest::newRow("provider quote beyond the bound")
            << QByteArray(R"({"id":"1","nom":"N","reservationId":"r","codeQr":"c","montantDevis":1e300})")
            << false << QByteArray();
        // The code is required, unlike the type, quote and status, which have defaults: the read
        // fails instead of making one up.
        QTest::newRow("provider without code")
            << QByteArray(R"({"id":"1","nom":"N","reservationId":"r"})") << false << QByteArray();
    }
    // One try covers reading and writing, and an empty expected text turns the meaning round: then
    // reaching the comparison is the failure and FormatError the success. An exception of another
    // type is not caught here and fails the test.
    void storedRecordsReadBack() {
        QFETCH(QByteArray, json);
        QFETCH(bool, staff);
        QFETCH(QByteArray, written);
        const QJsonObject in = QJsonDocument::fromJson(json).object();
        try {
            const QJsonObject out =
                staff ? PersonnelMembre::fromJson(in).toJson() : Prestataire::fromJson(in).toJson();
            QVERIFY2(!written.isEmpty(), "the read should have failed");
            QCOMPARE(out, QJsonDocument::fromJson(written).object());
        } catch (const FormatError &) {
            QVERIFY2(written.isEmpty(), "the read failed");
        }
    }

    void newRecordsFromTheSheets() {
        // Name trimmed, role "inconnu" replaced by the default, first name kept empty, and the
        // empty phone and departure left out of the JSON. The code is assembled from the
        // reservation and the id given last.
        const PersonnelMembre m = EventDayTabModel::newMembre(
            QStringLiteral("r_1"), QStringLiteral("  Koné "), QString(), QString(), QStringLiteral("inconnu"),
            QStringLiteral("08:05"), QString(), QStringLiteral("17660000000001234"));
        QCOMPARE(m.toJson(),
                 object(R"({"id":"17660000000001234","nom":"Koné","prenom":"","poste":"agentTerrain",
            "reservationId":"r_1","heureArriveePrev":"08:05","codeQr":"PERS_r_1_17660000000001234"})"));
        // With a planned arrival and no check-in, the card's text announces the time expected.
        QCOMPARE(EventDayTabModel::personnelView(m).value("attendanceText").toString(),
                 QStringLiteral("Attendu à 08:05"));
        // A phone of blanks was filled in: it is kept, empty. A quote reads as every typed amount.
        const Prestataire p = EventDayTabModel::newPrestataire(
            QStringLiteral("r_1"), QStringLiteral(" Son Plus "), QString(), QStringLiteral("  "), QString(),
            QStringLiteral("150 000"), QString(), QString(), QString(), QStringLiteral("1"));
        // The phone typed as two blanks is written as an empty text, whereas the arguments left
        // wholly empty leave no key. An empty type and status take their defaults, autre and
        // nonPaye.
        QCOMPARE(p.toJson(),
                 object(R"({"id":"1","nom":"Son Plus","type":"autre","telephone":"","montantDevis":150000.0,
            "statutPaiement":"nonPaye","reservationId":"r_1","codeQr":"PREST_r_1_1"})"));
    }

    // A planned time typed by hand, kept in the lists' "HH:mm"; what is no
    // time of day is refused with a message, a blank is no time at all.
    void typedPlannedTimes_data() {
        // The kept column is empty both for a blank and for a refused text, so the third column is
        // what tells them apart.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("refused");
        QTest::newRow("as the lists keep it") << "08:05" << "08:05" << false;
        QTest::newRow("one digit for the hour") << "8:05" << "08:05" << false;
        QTest::newRow("French way") << "17h30" << "17:30" << false;
        // Without a separator the last two digits are the minutes: 0805 gives 08 and 05.
        QTest::newRow("digits only") << "0805" << "08:05" << false;
        // A lone hour means the full hour, and the blanks around it are ignored.
        QTest::newRow("hour alone") << " 9 " << "09:00" << false;
        QTest::newRow("last minute") << "23:59" << "23:59" << false;
        QTest::newRow("blank") << "  " << "" << false;
        // The day ends at 23:59; midnight has to be typed as an hour 0.
        QTest::newRow("no such hour") << "24:00" << "" << true;
        QTest::newRow("no such minute") << "12:60" << "" << true;
        // One digit is enough for the hour but not for the minutes, where 5 could stand for 05 or
        // 50.
        QTest::newRow("one digit for the minutes") << "8:5" << "" << true;
    }

    // Both functions are given the same raw text and must agree: a text with a problem yields no
    // time, and a blank yields neither.
    void typedPlannedTimes() {
        QFETCH(QString, typed);
        QTEST(EventDayUi::typedTime(typed), "kept");
        QTEST(!EventDayUi::timeProblem(typed).isEmpty(), "refused");
    }

    // Members 0 and 1 have arrived, 2 has arrived and left, 3 has only a departure, 4 has nothing.
    // That gives 2 present, 2 gone and 1 awaited, which add up to the 5 members: each is counted
    // in one state only.
    void tabFigures() {
        QList<PersonnelMembre> staff;
        for (int i = 0; i < 5; ++i)
            staff.append(membre(QStringLiteral("r"), QString::number(i), QStringLiteral("M")));
        staff[0].arriveeReelle = kArrival;
        staff[1].arriveeReelle = kArrival;
        staff[2].arriveeReelle = kArrival;
        staff[2].departReelle = kDeparture;
        staff[3].departReelle = kDeparture; // left without an arrival: counts as left
        QCOMPARE(EventDayTabModel::personnelFigures(staff),
                 (QVariantMap{{"total", 5}, {"presents", 2}, {"partis", 2}, {"attendus", 1}}));
        // The departure alone decides the text, even without an arrival before it.
        QCOMPARE(EventDayTabModel::personnelView(staff[3]).value("attendanceText").toString(),
                 QStringLiteral("Parti à 01:40"));

        QList<Prestataire> providers{prestataire("r", "1", "A"), prestataire("r", "2", "B")};
        // Two quotes of 100000 make 200000. Only the first is settled, so 100000 is paid; the
        // other's deposit does not count, and 100000 remains due.
        providers[0].montantDevis = providers[1].montantDevis = 100000;
        providers[0].statutPaiement = StatutPaiement::solde;
        providers[1].note = 4;
        const QVariantMap figures = EventDayTabModel::prestatairesFigures(providers);
        QCOMPARE(figures.value("totalDevis").toString(), Formats::money(200000));
        QCOMPARE(figures.value("totalPaye").toString(), Formats::money(100000));
        QCOMPARE(figures.value("reste").toString(), Formats::money(100000));
        QCOMPARE(figures.value("resteDu").toBool(), true);
        // The second provider has its note of 4, which leaves the first one to rate.
        QCOMPARE(figures.value("unrated").toInt(), 1);
    }

    void invitationSpaceFromTheReservation_data() {
        QTest::addColumn<QVariantMap>("reservation");
        QTest::addColumn<QVariantMap>("space");
        QTest::newRow("flat keys") << QVariantMap{{"espaceId", "e1"}, {"espaceNom", "Salle Ivoire"}}
                                   << QVariantMap{{"espaceId", "e1"}, {"espaceNom", "Salle Ivoire"}};
        // A numeric id comes out as the text "12", and the name is taken from the nested object
        // when the flat key is absent.
        QTest::newRow("name from the space object")
            << QVariantMap{{"espaceId", 12}, {"espace", QVariantMap{{"nom", "Jardin"}}}}
            << QVariantMap{{"espaceId", "12"}, {"espaceNom", "Jardin"}};
        // A null id becomes an empty text and not the word null, and both keys are present in the
        // result even with nothing to fill them.
        QTest::newRow("nulls and nothing") << QVariantMap{{"espaceId", QVariant::fromValue(nullptr)}}
                                           << QVariantMap{{"espaceId", ""}, {"espaceNom", ""}};
    }
    void invitationSpaceFromTheReservation() {
        QFETCH(QVariantMap, reservation);
        QFETCH(QVariantMap, space);
        QCOMPARE(EventDayUi::spaceOf(reservation), space);
    }

    // The gate's answers on the stored lists, and what they leave stored.
    void checkInsOnTheLists() {
        // The id holds an underscore on purpose, so that each code below depends on being split at
        // its last one.
        const QString r = QStringLiteral("r_1");
        await(EventDayStore::addPersonnel(kAccount, membre(r, "111", "Koné")));
        await(EventDayStore::addPersonnel(kAccount, membre(r, "222", "Yao")));
        await(EventDayStore::addPrestataire(kAccount, prestataire(r, "333", "Son Plus")));

        QCOMPARE(checkIn(Kind::Personnel, "PERS_r_1_111", kArrival).outcome, Outcome::Arrival);
        QCOMPARE(checkIn(Kind::Personnel, "PERS_r_1_111", kDeparture).outcome, Outcome::Departure);
        // Scanned a minute later, at 01:41, yet the record returned still says 01:40: a third scan
        // changes nothing.
        const EventDayStore::CheckIn third = checkIn(Kind::Personnel, "PERS_r_1_111", kDeparture.addSecs(60));
        QCOMPARE(third.outcome, Outcome::AlreadyDone);
        QCOMPARE(third.record.value("departReelle").toString(), QStringLiteral("2026-12-20T01:40:00.000"));
        // The whole row is compared, so the two check-ins must have added their two times and left
        // the other fields alone.
        QCOMPARE(stored(Kind::Personnel, r).at(0),
                 object(R"({"id":"111","nom":"Koné","prenom":"Awa","poste":"securite","reservationId":"r_1",
                     "codeQr":"PERS_r_1_111","arriveeReelle":"2026-12-19T18:05:07.250",
                     "departReelle":"2026-12-20T01:40:00.000"})"));
        // The other member is untouched.
        QVERIFY(!stored(Kind::Personnel, r).at(1).contains("arriveeReelle"));

        // A provider is only checked in, never out: the second scan answers with the time of the
        // first, and no departure is stored.
        QCOMPARE(checkIn(Kind::Prestataires, "PREST_r_1_333").outcome, Outcome::Arrival);
        const EventDayStore::CheckIn again = checkIn(Kind::Prestataires, "PREST_r_1_333", kDeparture);
        QCOMPARE(again.outcome, Outcome::AlreadyDone);
        QCOMPARE(again.at, kArrival);
        QVERIFY(!stored(Kind::Prestataires, r).at(0).contains("departReelle"));

        // A staff code is looked up among staff only, and the other way round.
        QCOMPARE(checkIn(Kind::Personnel, "PERS_r_1_333").outcome, Outcome::UnknownMember);
        QCOMPARE(checkIn(Kind::Prestataires, "PREST_r_1_222").outcome, Outcome::UnknownMember);
        QCOMPARE(checkIn(Kind::Personnel, "PERS_r_1_222 ").outcome, Outcome::UnknownMember);
        // Three different refusals: this code has too few parts to be split, the next names a
        // reservation with no list, and the last has an empty reservation id.
        QCOMPARE(checkIn(Kind::Personnel, "PERS_222").outcome, Outcome::Malformed);
        QCOMPARE(checkIn(Kind::Personnel, "PERS_r_2_222").outcome, Outcome::NoReservation);
        QCOMPARE(checkIn(Kind::Personnel, "PERS__222").outcome, Outcome::NoReservation);

        // The whole code matches a record whose id it does not end with.
        prefs->seedRecord(Preferences::storageKeyFor(kAccount, EventDayStore::listKey(Kind::Personnel, r)),
                          "old",
                          R"({"id":"old","nom":"Ancien","reservationId":"r_1","codeQr":"PERS_r_1_X"})");
        // The key taken from the code is X while the record's id is "old"; the match comes from
        // its codeQr. unreadableRecords shows the other way in, by id.
        QCOMPARE(checkIn(Kind::Personnel, "PERS_r_1_X").outcome, Outcome::Arrival);

        // Emptied, the list still exists: nobody with that code, not an unknown reservation.
        for (const QString &id : {QStringLiteral("111"), QStringLiteral("222"), QStringLiteral("old")})
            await(EventDayStore::remove(kAccount, Kind::Personnel, r, id));
        QVERIFY(stored(Kind::Personnel, r).isEmpty());
        QCOMPARE(checkIn(Kind::Personnel, "PERS_r_1_111").outcome, Outcome::UnknownMember);
        QVERIFY(await(EventDayStore::loadPersonnel(kAccount, r)).isEmpty());
    }

    // A code is text from outside: it names a list and a member through the
    // store's parameters, never reaches another list, and breaks nothing.
    void scannedTextIsOnlyData_data() {
        // Each code ends in _111, the id of a member stored under r, so a reservation part taken
        // for anything but plain text could reach him and stamp his record.
        QTest::addColumn<QString>("code");
        QTest::newRow("quotes") << QStringLiteral("PERS_r'; DELETE FROM records; --_111");
        QTest::newRow("another list's name") << QStringLiteral("PERS_../prestataires_r_111");
        // Used as a pattern, % would match the list of r; as plain text it names a reservation
        // that has none.
        QTest::newRow("wildcards") << QStringLiteral("PERS_%_111");
        QTest::newRow("json") << QStringLiteral("PERS_{\"id\":\"111\"}_111");
        QTest::newRow("long") << QStringLiteral("PERS_") + QString(5000, u'x') + QStringLiteral("_111");
    }
    void scannedTextIsOnlyData() {
        QFETCH(QString, code);
        await(EventDayStore::addPersonnel(kAccount, membre(QStringLiteral("r"), "111", "Koné")));
        // Taken after the member is added and compared whole after the scan, so even an empty list
        // created for the unknown reservation would be noticed.
        const QVariantMap before = prefs->stored();
        QCOMPARE(checkIn(Kind::Personnel, code).outcome, Outcome::NoReservation);
        QCOMPARE(prefs->stored(), before);
        QVERIFY(!stored(Kind::Personnel, QStringLiteral("r")).at(0).contains("arriveeReelle"));
    }

    void unreadableRecords() {
        const QString key =
            Preferences::storageKeyFor(kAccount, EventDayStore::listKey(Kind::Prestataires, "r"));
        await(EventDayStore::addPrestataire(kAccount, prestataire("r", "1", "Son Plus")));
        // Not JSON at all, unlike the rows below, which parse and then fail on a single value.
        prefs->seedRecord(key, "2", "pas du json");
        // Written back in local time, an arrival with this offset would be
        // 10000-01-01; a rating must be a whole 1 to 5.
        prefs->seedRecord(key, "4",
                          R"({"id":"4","nom":"N","reservationId":"r","codeQr":"d",)"
                          R"("arriveeReelle":"9999-12-31T23:00:00-14:00"})");
        prefs->seedRecord(key, "5", R"({"id":"5","nom":"N","reservationId":"r","codeQr":"e","note":1e19})");
        prefs->seedRecord(key, "6",
                          R"({"id":"6","nom":"N","reservationId":"r","codeQr":"f","montantDevis":1e300})");
        // Copied before the load, to show that reading the list neither repairs nor deletes the
        // damaged rows.
        const QStringList rows = prefs->records(key);
        // The tab lists the readable ones and rewrites nothing: one damaged
        // record never hides the others ...
        const QList<Prestataire> read = await(EventDayStore::loadPrestataires(kAccount, "r"));
        // Five rows are stored and four do not read, each for its own reason; Son Plus is the one
        // left.
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().nom, QStringLiteral("Son Plus"));
        QCOMPARE(prefs->records(key), rows);
        // ... and the gate still lets them in.
        QCOMPARE(checkIn(Kind::Prestataires, "PREST_r_1").outcome, Outcome::Arrival);
        // An arrival that does not read gives a refusal, not a made-up time.
        prefs->seedRecord(key, "3",
                          R"({"id":"3","nom":"N","reservationId":"r","codeQr":"c","arriveeReelle":"hier"})");
        // The row's codeQr is "c", so it is found by its id, 3. Its arrival cannot be read, and
        // the answer is neither a new arrival nor an old one.
        QCOMPARE(checkIn(Kind::Prestataires, "PREST_r_3").outcome, Outcome::Unreadable);
    }

    // Two gates scanning one badge at once: one arrival, one departure,
    // never two arrivals; however the store's answers interleave.
    void racingCheckInsStampOnce() {
        // Added before the answers are held back, since this wait has to end before the race
        // begins.
        await(EventDayStore::addPersonnel(kAccount, membre("r", "111", "Koné")));
        prefs->hold(true);
        Interleaved run{prefs};
        std::optional<EventDayStore::CheckIn> first, second;
        // Both check-ins are started before any answer is released, so neither has finished when
        // the other begins.
        run.track(EventDayStore::checkIn(kAccount, Kind::Personnel, "PERS_r_111", kArrival), &first);
        run.track(EventDayStore::checkIn(kAccount, Kind::Personnel, "PERS_r_111", kDeparture), &second);
        run.run();
        QVERIFY(first && second);
        // Compared as a set because either scan may come first. Two arrivals would collapse into a
        // single element and fail the comparison.
        QCOMPARE(QSet<int>({int(first->outcome), int(second->outcome)}),
                 QSet<int>({int(Outcome::Arrival), int(Outcome::Departure)}));
        const QJsonObject row = stored(Kind::Personnel, "r").at(0);
        QVERIFY(row.contains("arriveeReelle") && row.contains("departReelle"));
    }

    // The tab adds, rates, marks paid and deletes while the gate checks in:
    // each change is its own row or its own keys, so none undoes another.
    void tabWritesBesideTheGate() {
        // Two providers are in place first: one to be checked in and patched at the same time, the
        // other to be deleted while a third is added.
        await(EventDayStore::addPrestataire(kAccount, prestataire("r", "1", "Son Plus")));
        await(EventDayStore::addPrestataire(kAccount, prestataire("r", "2", "Déco")));
        prefs->hold(true);
        Interleaved run{prefs};
        std::optional<EventDayStore::CheckIn> arrival;
        std::optional<int> rated;
        // Holds only the keys the tab changes. The patch merges them into the stored record, so an
        // arrival written meanwhile is not carried back to its old state.
        QJsonObject paid;
        paid.insert("statutPaiement", "solde");
        paid.insert("note", 5);
        run.track(EventDayStore::checkIn(kAccount, Kind::Prestataires, "PREST_r_1", kArrival), &arrival);
        // The map goes from a record's id to the keys to change in it, and the result is the
        // number of records patched, 1 here.
        run.track(EventDayStore::patchPrestataires(kAccount, "r", {{"1", paid}}), &rated);
        run.trackVoid(EventDayStore::addPrestataire(kAccount, prestataire("r", "3", "Photo")));
        run.trackVoid(EventDayStore::remove(kAccount, Kind::Prestataires, "r", "2"));
        run.run();
        QCOMPARE(arrival->outcome, Outcome::Arrival);
        QCOMPARE(*rated, 1);
        const QList<QJsonObject> rows = stored(Kind::Prestataires, "r");
        // Two providers, plus Photo, less Déco: neither the addition nor the deletion was undone
        // by a list written back as a whole.
        QCOMPARE(rows.size(), 2);
        // The first row carries the gate's arrival together with the tab's status and rating,
        // though both writers worked on it at once.
        QCOMPARE(rows.at(0).value("arriveeReelle").toString(), QStringLiteral("2026-12-19T18:05:07.250"));
        QCOMPARE(rows.at(0).value("statutPaiement").toString(), QStringLiteral("solde"));
        QCOMPARE(rows.at(0).value("note").toInt(), 5);
        QCOMPARE(rows.at(1).value("nom").toString(), QStringLiteral("Photo"));
    }
};

// Only a QCoreApplication is created: the tasks need its event loop, but nothing is drawn and no
// display is required.
QTEST_GUILESS_MAIN(EventDayStoreTest)
#include "tst_event_day_store.moc"
