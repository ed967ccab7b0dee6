/*
 * Checks the data side of reservations without any screen: how a record becomes cards, rows and
 * labels, how lists and details are loaded, how the form validates and sends, and how status,
 * payments and calendar days are worked out. Tests of pure readings pass maps straight to the
 * functions; the others go through a provider container, an offline queue and a local back end,
 * whose answers can be scripted or lost and whose received requests can be read back. init
 * rebuilds the container, the fakes and the account before each test function and each data row,
 * so no test may count on what another left.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <ctime>

#include "await.h"
#include "core/api/api_client.h"
#include "core/offline/offline_queue.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/reservations/data/reservation_actions.h"
#include "features/reservations/data/reservation_calendar.h"
#include "features/reservations/data/reservation_form.h"
#include "features/reservations/data/reservation_record.h"
#include "features/reservations/data/reservations_providers.h"
#include "features/reservations/data/reservations_ui.h"
#include "test_server.h"

namespace {
const QString kReservations = QStringLiteral("/vovad/reservations");
const QString kFinance = QStringLiteral("/vovad/finance/transactions");

// Takes a local day and time and gives the UTC text a record holds. In Paris, midnight on 28 March
// 2026 becomes "2026-03-27T23:00:00.000Z", so the result depends on the process's time zone when
// it is called.
QString iso(const QDate &day, const QTime &time) {
    return QDateTime(day, time).toUTC().toString(Qt::ISODateWithMs);
}

// Builds the smallest record the readings need. An invalid variant leaves its date key out
// altogether, while a variant holding null is valid and is inserted, which lets the tests tell a
// missing date from a null one.
QVariantMap resa(const QString &id, const QVariant &debut, const QVariant &fin = {},
                 const QString &statut = QStringLiteral("OPTION"), const QString &espaceId = QStringLiteral("e1")) {
    QVariantMap record{{"id", id}, {"statut", statut}, {"espace", QVariantMap{{"id", espaceId}, {"nom", "Salle"}}}};
    if (debut.isValid())
        record.insert("dateDebut", debut);
    if (fin.isValid())
        record.insert("dateFin", fin);
    return record;
}

// Writes the days as "2026-12-14=3", the date and the number of records on it. The map is sorted
// by date, so the list can be compared in order.
QStringList daysOf(const QMap<QDate, QVariantList> &days) {
    QStringList out;
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        out.append(it.key().toString(Qt::ISODate) + u'=' + QString::number(it.value().size()));
    return out;
}

// The process's time zone for one test: local dates are worked out there.
class TimeZoneScope {
  public:
    // The old value is copied before the variable is overwritten. Whether it was set is kept apart
    // from its text, because an unset variable and an empty one both read as empty.
    explicit TimeZoneScope(const QByteArray &zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        // The C library keeps the zone it has read; without this call a change of the variable
        // might not be seen by the next conversion.
        tzset();
    }
    // Runs also when a failed check returns early from the test, so the zone never leaks into the
    // next row.
    ~TimeZoneScope() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

  private:
    QByteArray m_old;
    bool m_had;
};
} // namespace

// The reservation record's readings, its providers, the form's checks and
// body, the status change, the payments and the calendar's days, against the
// local back end where a request is involved.
class ReservationsDataTest : public QObject {
    Q_OBJECT
    TestServer server;
    FakePreferences *prefs = nullptr;
    // Setting its types to "none" puts the app offline, "wifi" brings it back; the local server
    // itself keeps running all the while.
    FakeConnectivity *network = nullptr;
    // Owned here, while the current container is registered as a plain pointer; the two have to be
    // set and cleared together.
    std::unique_ptr<ProviderContainer> container;
    TestServer::Account account;
    // Taken from the container in init, so it must not be used with another test's container.
    OfflineQueue *queue = nullptr;

    // Asks the back end directly, past the providers and their stored answers. A body that is not
    // an array gives an empty one, so a refused request looks like an empty list.
    QJsonArray onServer(const QString &path) {
        return server.call("GET", path, {}, account.access).body.toArray();
    }
    // Posts directly with an event name alone, without the form and its checks. The id comes back
    // empty if the creation failed.
    QString newReservation() {
        return server.call("POST", kReservations, QJsonObject{{"nomEvenement", "Gala"}}, account.access)
            .body.toObject()
            .value("id")
            .toString();
    }
    // Keeps only the POSTs whose path ends with the one given. The direct reads made by the tests
    // themselves, and calls to longer paths such as a status change, are thus not counted as
    // creations.
    QList<QJsonObject> posts(const QString &path) {
        QList<QJsonObject> out;
        for (const QJsonObject &r : server.requests(path))
            if (r.value("method").toString() == u"POST" && r.value("path").toString().endsWith(path))
                out.append(r);
        return out;
    }
    // An invalid filter means every status. A load that fails is thrown by await, which is how the
    // tests check for failures.
    QVariantList readList(const QVariant &filter = {}) {
        return await(container->read(reservationsProvider, filter)).toList();
    }
    void enqueueReservation(const QJsonObject &body) {
        await(queue->enqueue(PendingWrite::create(kReservations, body, "reservation", "Réservation", QString())));
    }
    // A form that passes every check, from which tests spoil one field at a time. The blanks
    // around two of the names are there to see them trimmed, and the empty fields are the optional
    // ones.
    QVariantMap fullForm() const {
        return {{"espaceId", "e1"},          {"clientNom", "  Awa Koné "}, {"clientTelephone", "0707"},
                {"clientEmail", ""},         {"typeEvenement", "mariage"}, {"nomEvenement", " Mariage "},
                {"nbInvites", "150"},        {"montantTotal", "350000"},   {"acompteVerse", ""},
                {"notes", ""}};
    }

  private slots:
    // The server is started once for all the tests; init resets it instead of starting it again.
    void initTestCase() { QVERIFY2(server.start(), "the local back end did not start"); }

    // The order matters: the server's address and the fake plugins are in place before the
    // container is built, the container is made current before the shell services and the queue
    // are taken from it, and the session begins last, with an account registered after the server
    // was reset.
    void init() {
        ApiConfig::setBaseUrl(server.apiBase());
        server.reset();
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        network = FakeConnectivity::install({QStringLiteral("wifi")});
        Preferences::instance().setAccount(QString());
        ProviderContainer::setCurrent(nullptr);
        container = std::make_unique<ProviderContainer>();
        // Failed loads are tried again at once, so a failure shows quickly.
        container->setRetryScheduler([](std::chrono::milliseconds, QObject *context, std::function<void()> retry) {
            // A delay of zero runs the retry from the event loop and not inside the failing call,
            // and the context object cancels it if it is destroyed first.
            QTimer::singleShot(0, context, std::move(retry));
        });
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        queue = container->notifier<OfflineQueue>();
        // The time in the address makes it differ from one registration to the next.
        account = server.registerAccount(QStringLiteral("resa%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        await(Session::begin(account.access, account.refresh, account.id));
    }

    // The current pointer is cleared before the container is destroyed, so nothing reached during
    // the destruction finds a container that is half gone.
    void cleanup() {
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    // ---- the record's words ------------------------------------------------

    void statusWords_data() {
        // Two label columns are needed because the words agree with different nouns: a card says
        // "Confirmé" where the calendar says "Confirmée". An invalid status stands for a record
        // without the key.
        QTest::addColumn<QVariant>("statut");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("calendarLabel");
        QTest::newRow("missing counts as option") << QVariant() << "Option" << "warning" << "Option";
        QTest::newRow("option") << QVariant("OPTION") << "Option" << "warning" << "Option";
        QTest::newRow("confirmed") << QVariant("CONFIRME") << "Confirmé" << "success" << "Confirmée";
        QTest::newRow("finished") << QVariant("TERMINE") << "Terminé" << "textMuted" << "Terminée";
        QTest::newRow("cancelled") << QVariant("ANNULE") << "Annulé" << "error" << "Annulée";
        // A status the app does not know is neither hidden nor replaced: its raw text is the label
        // on the card and in the calendar, in the muted colour.
        QTest::newRow("another text, as it stands") << QVariant("EN_ATTENTE") << "EN_ATTENTE" << "textMuted"
                                                    << "EN_ATTENTE";
    }

    void statusWords() {
        QFETCH(QVariant, statut);
        QFETCH(QString, label);
        QFETCH(QString, colour);
        QFETCH(QString, calendarLabel);
        QVariantMap record{{"id", "r1"}};
        if (statut.isValid())
            record.insert("statut", statut);
        // The card, the page's header and the calendar each give the label through a function of
        // their own, so all three are compared with the row.
        const QVariantMap card = ReservationsUi::card(record);
        QCOMPARE(card.value("statutLabel").toString(), label);
        QCOMPARE(card.value("statutColor").toString(), colour);
        QCOMPARE(ReservationsUi::header(record).value("statutLabel").toString(), label);
        QCOMPARE(ReservationRecord::calendarStatutLabel(ReservationRecord::statutOf(record)), calendarLabel);
        // The Infos tab offers every status but the current one, in order.
        QStringList offered;
        for (const QVariant &b : ReservationsUi::infos(record).value("statutButtons").toList())
            offered.append(b.toMap().value("label").toString());
        // Built by taking the current label out of the four known ones. "CONFIRME" leaves Option,
        // Terminé and Annulé; "EN_ATTENTE" is none of the four, so nothing is removed and all of
        // them are offered.
        QStringList expected{"Option", "Confirmé", "Terminé", "Annulé"};
        expected.removeAll(label);
        QCOMPARE(offered, expected);
    }

    // Counts are whole numbers within an int: any other value shows none,
    // never one converted past the integers.
    void countsOfACard_data() {
        // Values come as doubles from JSON. 1e19 is beyond a 64-bit integer, and converting it is
        // undefined in C++; 3e9 fits in 64 bits but not in an int, which stops at 2147483647. Both
        // must be turned down before any conversion.
        QTest::addColumn<QVariant>("nbInvites");
        QTest::addColumn<QVariant>("badges");
        QTest::addColumn<QString>("invites");
        QTest::addColumn<QString>("badgesShown");
        QTest::newRow("counts") << QVariant(150) << QVariant(12) << "150 inv." << "12 badges";
        QTest::newRow("beyond the integers") << QVariant(1e19) << QVariant(1e300) << "0 inv." << "";
        QTest::newRow("beyond an int") << QVariant(3e9) << QVariant(3e9) << "0 inv." << "";
        // The two columns fail for different reasons: 2.5 is not whole, and -4 is whole but
        // negative. Guests then show as zero, while the badges' text disappears altogether.
        QTest::newRow("fractions") << QVariant(2.5) << QVariant(-4) << "0 inv." << "";
    }
    void countsOfACard() {
        QFETCH(QVariant, nbInvites);
        QFETCH(QVariant, badges);
        const QVariantMap card = ReservationsUi::card(
            {{"id", "r1"}, {"nbInvites", nbInvites}, {"_count", QVariantMap{{"badges", badges}}}});
        // QTEST compares with the column of that name in the current row, so the expected texts
        // need no fetching.
        QTEST(card.value("invites").toString(), "invites");
        QTEST(card.value("badges").toString(), "badgesShown");
    }

    // A type outside the list keeps its own text as its label and takes the calendar icon; a
    // record with no type shows a dash. Neither case fails.
    void eventTypes() {
        QStringList labels;
        for (const QVariant &o : ReservationRecord::typeOptions())
            labels.append(o.toMap().value("label").toString());
        QCOMPARE(labels, (QStringList{"Mariage", "Anniversaire", "Corporate", "Conférence", "Baptême", "Deuil",
                                      "Autre"}));
        QCOMPARE(ReservationRecord::typeIcon("mariage"), QStringLiteral("heart"));
        QCOMPARE(ReservationRecord::typeIcon("gala"), QStringLiteral("calendar"));
        QCOMPARE(ReservationRecord::typeLabel("gala"), QStringLiteral("gala"));
        // Reads the first row of the first section, so the type has to stay the first thing the
        // Infos tab shows.
        const auto typeRow = [](const QVariantMap &record) {
            return ReservationsUi::infos(record).value("sections").toList().first().toMap()
                .value("rows").toList().first().toMap().value("value").toString();
        };
        QCOMPARE(typeRow({{"typeEvenement", "bapteme"}}), QStringLiteral("Baptême"));
        QCOMPARE(typeRow({{"typeEvenement", "gala"}}), QStringLiteral("gala"));
        QCOMPARE(typeRow({}), QStringLiteral("—"));
    }

    // A date the back end gives in another form is absent, never a crash.
    void datesThatAreNotIsoTextAreAbsent_data() {
        // Each value is used as start, as end and as payment date, so a row says for all these
        // places at once whether the date counts.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("readable");
        QTest::newRow("ISO with milliseconds") << QVariant("2026-12-14T10:00:00.000Z") << true;
        QTest::newRow("ISO without") << QVariant("2026-12-14T10:00:00Z") << true;
        QTest::newRow("words") << QVariant("demain soir") << false;
        QTest::newRow("empty") << QVariant("") << false;
        // A number is not taken for an instant, whatever it could mean: only text is read as a
        // date.
        QTest::newRow("a number") << QVariant(1765706400) << false;
        // This variant is valid although it holds null, so the key is present in the record,
        // unlike a date that was never given.
        QTest::newRow("null") << QVariant::fromValue(nullptr) << false;
    }

    void datesThatAreNotIsoTextAreAbsent() {
        QFETCH(QVariant, value);
        QFETCH(bool, readable);
        // The reading itself comes first, then the places that rest on it: the card's date, the
        // two rows of the Infos tab, the calendar's grouping and the payment's subtitle.
        QCOMPARE(ReservationRecord::moment(value).has_value(), readable);
        const QVariantMap record = resa("r1", value, value);
        QCOMPARE(ReservationsUi::card(record).value("date").toString().isEmpty(), !readable);
        QStringList labels;
        for (const QVariant &row : ReservationsUi::infos(record).value("sections").toList().first().toMap()
                                       .value("rows").toList())
            labels.append(row.toMap().value("label").toString());
        QCOMPARE(labels.contains("Début"), readable);
        // The fourth row is the start only when the date can be read; otherwise that place holds
        // something else or nothing. The expected text goes through the same parsing and format,
        // so it holds in whatever zone the test runs.
        if (readable)
            QCOMPARE(ReservationsUi::infos(record).value("sections").toList().first().toMap().value("rows").toList()
                         .at(3).toMap().value("value").toString(),
                     Formats::formatDate(*ReservationRecord::moment(value), QStringLiteral("dd MMM yyyy · HH:mm")));
        QCOMPARE(labels.contains("Fin"), readable);
        // Start and end are the same instant, so a readable record fills exactly one day and an
        // unreadable one fills none.
        QCOMPARE(CalendarDays::grouper({record}, QString()).size(), readable ? 1 : 0);
        const QVariantMap payment{{"libelle", "Acompte"}, {"montant", 1000}, {"datePaiement", value}};
        // The dot only separates the date from the payment mode, so its absence shows that no date
        // was written.
        const QString subtitle =
            ReservationsUi::paiements({{"transactions", QVariantList{payment}}}).first().toMap().value("subtitle").toString();
        QCOMPARE(subtitle.contains(u'·'), readable);
    }

    // The balance is the total less the deposit, whatever the Paiements tab
    // recorded: the dashboard's awaited balances count it the same way.
    void financeRows_data() {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QStringList>("shown");
        // The same 500 000 appears as the deposit and as a payment. The balance must be 1 500 000
        // - 500 000 = 1 000 000; taking the payment off as well would give 500 000.
        const QVariantList depositAlsoRecorded{
            QVariantMap{{"type", "ENTREE"}, {"montant", 500000}, {"libelle", "Acompte"}}};
        QTest::newRow("deposit also recorded as a payment")
            << QVariantMap{{"montantTotal", 1500000},
                           {"acompteVerse", 500000},
                           {"transactions", depositAlsoRecorded}}
            << QStringList{"Total = " + Formats::money(1500000), "Acompte versé = " + Formats::money(500000),
                           "Reste à payer = " + Formats::money(1000000)};
        // 100 000 - 150 000 gives -50 000, shown with its sign. The caution is zero here and gets
        // no row, unlike the 20 000 of the next case.
        QTest::newRow("deposit above the total, not clamped")
            << QVariantMap{{"montantTotal", 100000}, {"acompteVerse", 150000}, {"cautionVersee", 0}}
            << QStringList{"Total = " + Formats::money(100000), "Acompte versé = " + Formats::money(150000),
                           "Reste à payer = " + Formats::money(-50000)};
        // Missing amounts count as zero but keep their rows, and the caution stays out of the
        // balance: 0 - 0 = 0 with 20 000 paid.
        QTest::newRow("no amounts, a caution")
            << QVariantMap{{"cautionVersee", 20000}}
            << QStringList{"Total = " + Formats::money(0), "Acompte versé = " + Formats::money(0),
                           "Reste à payer = " + Formats::money(0),
                           "Caution versée = " + Formats::money(20000)};
    }
    // Joins label and value of each row in the fourth section and compares the whole list, so an
    // extra row, a missing one or a changed order fails too.
    void financeRows() {
        QFETCH(QVariantMap, record);
        QFETCH(QStringList, shown);
        QStringList rows;
        for (const QVariant &r :
             ReservationsUi::infos(record).value("sections").toList().at(3).toMap().value("rows").toList())
            rows << r.toMap().value("label").toString() + " = " + r.toMap().value("value").toString();
        QCOMPARE(rows, shown);
    }

    // Of the four entries the plain text is dropped, and the three maps each give a row, even the
    // empty one. An unknown mode is shown as it stands, a missing label or mode as a dash.
    void paymentRows() {
        const QVariantList payments = ReservationsUi::paiements(
            {{"transactions", QVariantList{QVariantMap{{"modePaiement", "mobile_money"}, {"montant", 5000}},
                                           "pas un paiement", QVariantMap{{"modePaiement", "troc"}},
                                           QVariantMap{}}}});
        QCOMPARE(payments.size(), 3);
        QCOMPARE(payments.at(0).toMap().value("title").toString(), QStringLiteral("—"));
        QCOMPARE(payments.at(0).toMap().value("subtitle").toString(), QStringLiteral("Mobile Money"));
        QCOMPARE(payments.at(1).toMap().value("subtitle").toString(), QStringLiteral("troc"));
        QCOMPARE(payments.at(2).toMap().value("subtitle").toString(), QStringLiteral("—"));
    }

    // A queued creation has only the body that was to be sent, so the row is built from it in the
    // shape of a server record: flat client fields move under "client", and missing values get a
    // dash, an empty text or a zero.
    void queuedRowsReadTheirBody() {
        PendingWrite write = PendingWrite::create(kReservations, QJsonObject{{"nomEvenement", "Baptême Yao"},
                                                                            {"montantTotal", 90000},
                                                                            {"clientTelephone", "0101"}},
                                                  "reservation", "Réservation", "k");
        const QVariantMap row = ReservationRecord::pendingRow(write);
        // The prefix keeps these ids apart from the back end's, and the detail provider is later
        // asked with the same form of id.
        QCOMPARE(row.value("id").toString(), "pending_" + write.id);
        QCOMPARE(row.value("reference").toString(), QStringLiteral("à synchroniser"));
        QCOMPARE(row.value("client").toMap().value("nom").toString(), QStringLiteral("—"));
        QCOMPARE(row.value("espace").toMap().value("nom").toString(), QString());
        QCOMPARE(row.value("montantTotal").toInt(), 90000);
        QCOMPARE(row.value("nbInvites").toInt(), 0);
        // An absent end must stay absent: a key with an empty value would be a different record
        // for whoever tests for its presence.
        QVERIFY(!row.contains("dateFin"));
        const QVariantMap card = ReservationsUi::card(row);
        QCOMPARE(card.value("statutLabel").toString(), QStringLiteral("À synchroniser"));
        QCOMPARE(card.value("statutColor").toString(), QStringLiteral("gold"));
        QCOMPARE(card.value("espace").toString(), QString());
        // The record for the detail page carries the phone number too, which the test reads there
        // and not on the list's row.
        QCOMPARE(ReservationRecord::pendingRecord(write).value("client").toMap().value("telephone").toString(),
                 QStringLiteral("0101"));
    }

    // ---- providers ------------------------------------------------------------

    void listPutsQueuedCreationsFirst_data() {
        // A creation not yet sent counts as an option, so it is listed without a filter and under
        // "OPTION" but under no other status. The back end is scripted to give the same two
        // records whatever the filter, so the difference between rows comes from the queue alone.
        QTest::addColumn<QVariant>("filter");
        QTest::addColumn<QStringList>("ids");
        const QStringList queued{"Koffi", "Ama"};
        QTest::newRow("all") << QVariant() << QStringList{"Koffi", "Ama", "r1", "r2"};
        QTest::newRow("option") << QVariant("OPTION") << QStringList{"Koffi", "Ama", "r1", "r2"};
        QTest::newRow("confirmed") << QVariant("CONFIRME") << QStringList{"r1", "r2"};
        QTest::newRow("cancelled") << QVariant("ANNULE") << QStringList{"r1", "r2"};
    }

    // Three kinds of entry are mixed on purpose: the text in the server's array is no record and
    // is skipped, the finance write in the queue is no reservation and is skipped, and the two
    // queued reservations keep the order in which they were added, ahead of the server's.
    void listPutsQueuedCreationsFirst() {
        QFETCH(QVariant, filter);
        QFETCH(QStringList, ids);
        server.script("GET", kReservations, 200,
                      QJsonArray{QJsonObject{{"id", "r1"}}, "bruit", QJsonObject{{"id", "r2"}}}, 5);
        enqueueReservation({{"clientNom", "Koffi"}});
        await(queue->enqueue(PendingWrite::create("/vovad/finance/transactions", QJsonObject{}, "finance", "x", "")));
        enqueueReservation({{"clientNom", "Ama"}});
        QStringList shown;
        for (const QVariant &row : readList(filter)) {
            const QVariantMap r = row.toMap();
            // Queued rows have generated ids that cannot be written in the table, so they are
            // recognised by the client's name and the others by their id.
            shown.append(r.value("_pending").toBool() ? r.value("client").toMap().value("nom").toString()
                                                       : r.value("id").toString());
        }
        QCOMPARE(shown, ids);
        // Without a filter both sides read as empty text; with one, the status must have gone to
        // the back end as a query parameter.
        const QJsonObject query = server.requests(kReservations).last().value("query").toObject();
        QCOMPARE(query.value("statut").toString(), filter.toString());
    }

    // The first read succeeds and leaves its answer stored. The list is then invalidated while the
    // back end answers 503, and the script is long enough to outlast the immediate retries, so the
    // second read can only come from what was stored.
    void listFallsBackOnItsOwnStoredAnswer() {
        server.script("GET", kReservations, 200, QJsonArray{QJsonObject{{"id", "r1"}}}, 1);
        QCOMPARE(readList().size(), 1);
        QCOMPARE(server.requests(kReservations).size(), 1);
        enqueueReservation({{"clientNom", "Koffi"}});
        // The back end fails: the stored answer, queued rows on top.
        server.script("GET", kReservations, 503, QJsonObject{{"message", "Indisponible"}}, 30);
        // Makes the next read load again; the value already held by the provider would otherwise
        // hide the failure being tested.
        container->invalidateFamily(reservationsProvider);
        const QVariantList offline = readList();
        QCOMPARE(offline.size(), 2);
        QVERIFY(offline.first().toMap().value("_pending").toBool());
        QCOMPARE(offline.at(1).toMap().value("id").toString(), QStringLiteral("r1"));
        // "Option" has no answer of its own stored: it fails, queued rows and all.
        QVERIFY_THROWS_EXCEPTION(std::exception, readList(QStringLiteral("OPTION")));
    }

    // A refusal to authorise must not be covered up by an older answer as an outage is. An empty
    // list is stored first, so falling back would show as a value where the test waits for an
    // error.
    void unauthorisedPassesThrough() {
        server.script("GET", kReservations, 200, QJsonArray{}, 1);
        QCOMPARE(readList().size(), 0);
        // Refused even after the renewal: the stored answer is not used.
        server.script("GET", kReservations, 401, QJsonObject{{"message", "Jeton refusé"}}, 4);
        container->invalidateFamily(reservationsProvider);
        ProviderWatch *watch = container->watch(reservationsProvider, {}, this);
        // The error is awaited through a watch because the session's renewal and the second
        // attempt take place before it settles.
        QTRY_VERIFY(watch->entry()->hasError());
        QVERIFY(watch->entry()->error().startsWith(QStringLiteral("ApiException(401)")));
        // The watch's parent is the test object, which outlives the container; deleted here, it
        // does not remain after cleanup destroys the container it watches. The other tests that
        // watch do the same.
        delete watch;
    }

    void detailOfAQueuedCreationIsItsQueuedRecord() {
        enqueueReservation({{"clientNom", "Awa"}, {"clientTelephone", "0707"}, {"nomEvenement", "Mariage"}});
        // The queue holds this single write, so the first one is the creation just added.
        const QString id = "pending_" + queue->writes().first().id;
        const QVariantMap record = await(container->read(reservationDetailProvider, id)).toMap();
        QCOMPARE(record.value("client").toMap().value("telephone").toString(), QStringLiteral("0707"));
        QCOMPARE(ReservationsUi::header(record).value("pending").toBool(), true);
        // The detail came from the queue alone: no request about reservations has left, not even
        // one that failed.
        QVERIFY(server.requests(kReservations).isEmpty());
        // Sent meanwhile: still a page, saying where to find it.
        QCOMPARE(await(queue->synchroniser()), 1);
        // The write has left the queue, so the same id no longer finds it. The provider gives a
        // record marked as sent instead of failing, for a page that was open while the queue went
        // out.
        const QVariantMap sent = await(container->read(reservationDetailProvider, id)).toMap();
        QVERIFY(ReservationsUi::header(sent).value("sent").toBool());
    }

    // The container retries failures at once, so a 404 treated like an outage would show several
    // requests. Exactly one proves that this answer is taken as final.
    void unknownReservationFailsAtOnce() {
        ProviderWatch *watch = container->watch(reservationDetailProvider, QStringLiteral("inconnue"), this);
        QTRY_VERIFY(watch->entry()->hasError());
        QVERIFY(watch->entry()->error().startsWith(QStringLiteral("ApiException(404)")));
        QCOMPARE(server.requests("/vovad/reservations/inconnue").size(), 1);
        delete watch;
    }

    // ---- the form ---------------------------------------------------------

    void formChecks_data() {
        // Each row replaces one field of a valid form. An empty message means the value must be
        // accepted, which makes the rows on either side of a limit as important as the refusals.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("no space") << "espaceId" << "" << "Sélectionnez un espace";
        QTest::newRow("blank name") << "clientNom" << "   " << "Champ requis";
        QTest::newRow("no phone") << "clientTelephone" << "" << "Champ requis";
        QTest::newRow("no type") << "typeEvenement" << "" << "Sélectionnez un type";
        QTest::newRow("blank title") << "nomEvenement" << " " << "Champ requis";
        QTest::newRow("no guests") << "nbInvites" << "" << "Requis";
        QTest::newRow("no total") << "montantTotal" << " " << "Requis";
        QTest::newRow("no e-mail is fine") << "clientEmail" << "" << "";
        QTest::newRow("no deposit is fine") << "acompteVerse" << "" << "";
        // The limit is inclusive: 200 characters pass, 201 do not.
        QTest::newRow("name of 200") << "clientNom" << QString(200, u'a') << "";
        QTest::newRow("name of 201") << "clientNom" << QString(201, u'a') << "200 caractères au plus";
        QTest::newRow("name of 400") << "clientNom" << QString(400, u'a') << "200 caractères au plus";
        QTest::newRow("event name of 201")
            << "nomEvenement" << QString(201, u'é') << "200 caractères au plus";
        // The blanks around the address are ignored by the check, while the one inside it, further
        // down, is refused.
        QTest::newRow("e-mail") << "clientEmail"
                                << " awa@kone.ci "
                                << "";
        QTest::newRow("e-mail without @") << "clientEmail"
                                          << "awa.kone.ci"
                                          << "Adresse e-mail invalide";
        QTest::newRow("e-mail without domain") << "clientEmail"
                                               << "awa@kone"
                                               << "Adresse e-mail invalide";
        QTest::newRow("e-mail with a blank") << "clientEmail"
                                             << "awa @kone.ci"
                                             << "Adresse e-mail invalide";
        // The form's total is 350 000, and a deposit may reach it but not pass it.
        QTest::newRow("deposit equal to the total") << "acompteVerse"
                                                    << "350000"
                                                    << "";
        // Compared as texts, "1100000" would come before "350000" and be let through; the amounts
        // have to be compared as numbers.
        QTest::newRow("deposit above the total") << "acompteVerse"
                                                 << "1100000"
                                                 << "L'acompte ne peut pas dépasser le montant total";
        // The figures read as every typed figure does, and what does not
        // read is refused under its field rather than sent.
        QTest::newRow("total grouped") << "montantTotal"
                                       << "350 000"
                                       << "";
        // A no-break space is accepted between groups of digits like the ordinary one.
        QTest::newRow("deposit grouped by a no-break space")
            << "acompteVerse" << QStringLiteral("50\u00a0000") << "";
        // A dot is never taken for a group separator or a decimal point: "350.000" is refused
        // rather than read as 350 or as 350 000.
        QTest::newRow("total with a dot") << "montantTotal"
                                          << "350.000"
                                          << "Nombre entier sans point ni virgule (ex. 12 500)";
        // 400 digits are beyond the largest double, about 1.8e308. The text is still made of
        // digits only, so the message is the one about the bound and not the one about the
        // characters.
        QTest::newRow("total of 400 digits")
            << "montantTotal" << QString(400, u'9') << "Au plus 100 000 000 000";
        QTest::newRow("deposit with a comma") << "acompteVerse"
                                              << "12,5"
                                              << "Nombre entier sans point ni virgule (ex. 12 500)";
        QTest::newRow("guests in letters") << "nbInvites"
                                           << "cent"
                                           << "Chiffres seulement (ex. 12 500)";
        QTest::newRow("guests past the bound") << "nbInvites"
                                               << "1 000 001"
                                               << "Au plus 1 000 000";
    }

    // The untouched form is checked first, so an error found afterwards can only come from the
    // replaced field. The count of errors then makes sure no other field is blamed, for instance
    // the deposit when it is the total that cannot be read.
    void formChecks() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QVariantMap fields = fullForm();
        QVERIFY(ReservationForm::validate(fields).isEmpty());
        fields.insert(key, value);
        const QVariantMap errors = ReservationForm::validate(fields);
        QCOMPARE(errors.value(key).toString(), message);
        QCOMPARE(errors.size(), message.isEmpty() ? 0 : 1);
    }

    // With no space to choose the form says why and how to make one; the
    // last list read stands in when the back end cannot be reached.
    void spaceListSaysHowToMakeOneAndComesFromTheCache() {
        // Starts the load and waits for its end. The form tells through loadingEspaces when the
        // answer, the stored list or the failure is settled.
        const auto loaded = [](ReservationForm &form) {
            form.loadEspaces();
            QTRY_VERIFY(!form.loadingEspaces());
        };
        // This case has to come first: once a list has been read, it is kept and there would be
        // something to fall back on. A new form is used for each of the four cases, so nothing is
        // carried over in the form itself.
        ApiConfig::setBaseUrl(deadApiBase());
        ReservationForm nothingKept;
        loaded(nothingKept);
        QVERIFY(nothingKept.espaces().isEmpty());
        QVERIFY(nothingKept.aucunEspace().contains(QStringLiteral("n'ont pas pu être lus")));

        ApiConfig::setBaseUrl(server.apiBase());
        ReservationForm none;
        loaded(none);
        QVERIFY(none.espaces().isEmpty());
        QCOMPARE(
            none.aucunEspace(),
            QStringLiteral("Aucun espace pour l'instant : une réservation se fait sur l'un de vos espaces. "
                           "Créez-en un, il apparaîtra ici."));

        // The space is made by a direct call and not through the app, so the app can only learn of
        // it from the next load.
        QVERIFY(!server.call("POST", "/vovad/espaces", QJsonObject{{"nom", "Salle Ivoire"}}, account.access)
                     .body.toObject()
                     .value("id")
                     .toString()
                     .isEmpty());
        ReservationForm online;
        loaded(online);
        QCOMPARE(online.espaces().size(), 1);
        QVERIFY(online.aucunEspace().isEmpty());

        // The back end is out of reach again, but the list read just before still gives the space,
        // so no explanation is shown.
        ApiConfig::setBaseUrl(deadApiBase());
        ReservationForm offline;
        loaded(offline);
        QCOMPARE(offline.espaces().size(), 1);
        QCOMPARE(offline.espaces().first().toMap().value("label").toString(), QStringLiteral("Salle Ivoire"));
        QVERIFY(offline.aucunEspace().isEmpty());
        ApiConfig::setBaseUrl(server.apiBase());
    }

    // Bodies are built without calling validate first, so this covers what the function does by
    // itself: it trims, converts, leaves out and refuses.
    void formBody() {
        const QDateTime start(QDate(2026, 12, 20), QTime(18, 0));
        const QDateTime end(QDate(2026, 12, 21), QTime(2, 0));
        QVariantMap fields = fullForm();
        QJsonObject body = ReservationForm::creationBody(fields, start, end);
        QCOMPARE(body.value("clientNom").toString(), QStringLiteral("Awa Koné"));
        QCOMPARE(body.value("nomEvenement").toString(), QStringLiteral("Mariage"));
        // The local start is sent as UTC text with milliseconds. Expected and actual are converted
        // from the same local time, so the comparison does not depend on the machine's zone.
        QCOMPARE(body.value("dateDebut").toString(), start.toUTC().toString(Qt::ISODateWithMs));
        QVERIFY(body.value("dateFin").toString().endsWith(u'Z'));
        QCOMPARE(body.value("nbInvites").toInt(), 150);
        QCOMPARE(body.value("montantTotal").toDouble(), 350000.0);
        // An empty optional field is left out of the body, not sent as an empty text or a zero.
        for (const char *absent : {"clientEmail", "acompteVerse", "notes"})
            QVERIFY2(!body.contains(QLatin1String(absent)), absent);
        // Blanks alone are an e-mail all the same: it goes trimmed to nothing.
        fields.insert("clientEmail", "  ");
        fields.insert("acompteVerse", "50 000");
        fields.insert("notes", " VIP ");
        body = ReservationForm::creationBody(fields, start, end);
        QCOMPARE(body.value("clientEmail"), QJsonValue(""));
        QCOMPARE(body.value("acompteVerse").toDouble(), 50000.0);
        QCOMPARE(body.value("notes").toString(), QStringLiteral("VIP"));
        // Text that cannot be read as an amount throws instead of going out as some other number.
        // The last one is made of digits only but has twenty of them, far beyond the form's bound
        // of 100 000 000 000.
        for (const char *unread : {"1.2.3", ".5", "99999999999999999999"}) {
            fields.insert("montantTotal", unread);
            QVERIFY_THROWS_EXCEPTION(std::exception, ReservationForm::creationBody(fields, start, end));
        }
    }

    // The moves are made in sequence on one form, and each expected end depends on the calls
    // before it.
    void formDates() {
        ReservationForm form;
        const QDateTime day(QDate(2026, 12, 20), QTime(12, 0));
        QCOMPARE(form.startLabel(), QStringLiteral("Sélectionner"));
        form.setStart(day, 18, 30);
        // The day's own noon is replaced by the hour given: 20 December at 18:30, plus eight
        // hours, is the 21st at 02:30.
        QCOMPARE(form.end(), QDateTime(QDate(2026, 12, 21), QTime(2, 30))); // eight hours on
        form.setEnd(day, 23, 0);
        form.setStart(day, 10, 0); // earlier start: the end stays
        QCOMPARE(form.end(), QDateTime(QDate(2026, 12, 20), QTime(23, 0)));
        // The start passes the end of the 20th at 23:00, so the end is set again to eight hours
        // later: 09:00 becomes 17:00 on the 21st.
        form.setStart(day.addDays(1), 9, 0); // after the end: the end moves
        QCOMPARE(form.end(), QDateTime(QDate(2026, 12, 21), QTime(17, 0)));
        form.setEnd(day, 8, 0); // the picker takes an end before the start...
        QCOMPARE(ReservationForm::datesProblem(form.start(), form.end()),
                 QStringLiteral("La date de fin doit être après la date de début.")); // ...the check does not
        // Two equal moments raise no problem; only an end before the start does.
        QCOMPARE(ReservationForm::datesProblem(form.start(), form.start()), QString());
        QCOMPARE(ReservationForm::datesProblem(QDateTime(), form.end()),
                 QStringLiteral("Veuillez sélectionner les dates de début et de fin."));
        // For 14 December 2026 the picker opens on the day before and stops on the first day of
        // 2029.
        const QDateTime now(QDate(2026, 12, 14), QTime(9, 0));
        QCOMPARE(ReservationForm::firstDayFor(now), QDate(2026, 12, 13));
        QCOMPARE(ReservationForm::lastDayFor(now), QDate(2029, 1, 1));
    }

    // Offline, the creation waits with its key; online, the back end keeps
    // it but the answer is lost; the next replay gets the kept answer.
    void offlineCreationReachesTheBackEndOnce() {
        // A real space is needed, because the back end refuses a creation in a space it does not
        // know and the write would then never be kept.
        const QString espaceId = server.call("POST", "/vovad/espaces",
                                             QJsonObject{{"canal", "app"}, {"nom", "Salle Akwaba"},
                                                         {"type", "salle_mariage"}, {"commune", "Cocody"},
                                                         {"adresse", "Rue 12"}, {"capaciteMax", 100}},
                                             account.access)
                                     .body.toObject().value("id").toString();
        QVERIFY(!espaceId.isEmpty());
        network->setTypes({QStringLiteral("none")});
        ReservationForm form;
        QSignalSpy created(&form, &ReservationForm::created);
        // Counted from today, so the start is still ahead whenever the test runs. No end is set:
        // the form puts it eight hours later.
        form.setStart(QDateTime(QDate::currentDate().addDays(3), QTime(12, 0)), 18, 0);
        QVariantMap fields = fullForm();
        fields.insert("espaceId", QString());
        form.submit(fields);
        // The missing space is refused by the form itself, before the network matters, so nothing
        // is queued under the wrong id.
        QCOMPARE(form.fieldErrors().value("espaceId").toString(), QStringLiteral("Sélectionnez un espace"));
        QCOMPARE(created.size(), 0);
        fields.insert("espaceId", espaceId);
        form.submit(fields);
        QTRY_COMPARE(created.size(), 1);
        QVERIFY(created.first().first().toBool()); // queued
        QVERIFY(form.fieldErrors().isEmpty());
        const QVariantList rows = readList();
        QVERIFY(rows.first().toMap().value("_pending").toBool());
        QCOMPARE(rows.first().toMap().value("nomEvenement").toString(), QStringLiteral("Mariage"));
        // Noted while the write still waits, to be compared with what each attempt really sends.
        const QString key = queue->writes().first().idempotencyKey;
        QVERIFY(!key.isEmpty());
        await(queue->synchroniser()); // still offline: nothing goes
        QCOMPARE(posts(kReservations).size(), 0);

        // Back online, the back end keeps the creation but its answer is lost;
        // the write then stays until a replay learns how it went.
        network->setTypes({QStringLiteral("wifi")});
        server.loseAnswer("POST", kReservations);
        // The loop ends when the queue is empty and is bounded in case it never is. After each
        // pass the back end must hold one reservation, neither none nor two.
        for (int replay = 0; replay < 3 && queue->count() > 0; ++replay) {
            // A replay whose answer was lost may end in an exception; that is an expected outcome
            // here, and the checks on the back end and the queue decide.
            try {
                await(queue->synchroniser());
            } catch (...) {
            }
            QCOMPARE(onServer(kReservations).size(), 1);
        }
        QCOMPARE(queue->count(), 0);
        const QJsonArray kept = onServer(kReservations);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().toObject().value("client").toObject().value("nom").toString(),
                 QStringLiteral("Awa Koné"));
        QCOMPARE(kept.first().toObject().value("espace").toObject().value("nom").toString(),
                 QStringLiteral("Salle Akwaba"));
        const QList<QJsonObject> sent = posts(kReservations);
        // One POST lost its answer and at least one more learnt the result. They all carry the key
        // noted offline, which is what lets the back end recognise the creation it already has.
        QVERIFY(sent.size() >= 2);
        for (const QJsonObject &request : sent)
            QCOMPARE(request.value("idempotencyKey").toString(), key);
        // The list no longer shows it as waiting.
        QVERIFY(!readList().first().toMap().value("_pending").toBool());
    }

    void refusedCreationStaysOpenWithTheMessage() {
        ReservationForm form;
        QSignalSpy created(&form, &ReservationForm::created);
        form.setStart(QDateTime(QDate::currentDate().addDays(3), QTime(12, 0)), 18, 0);
        // The back end does answer, and refuses: the message is shown on the form, and the write
        // is not queued as it would be offline, since sending it again would not change the
        // answer.
        form.submit(fullForm()); // "e1" is no space of the organisation
        QTRY_VERIFY(!form.busy());
        QCOMPARE(form.error(), QStringLiteral("Espace introuvable"));
        QCOMPARE(created.size(), 0);
        QCOMPARE(queue->count(), 0);
    }

    // A total of 400 digits once read as infinity and went out as
    // "montantTotal": null. It is refused under its field now, and nothing
    // is sent or queued; typed the French way, it goes as the number meant.
    void unreadableTotalIsNeverSent() {
        const QString espaceId = server
                                     .call("POST", "/vovad/espaces",
                                           QJsonObject{{"nom", "Salle Akwaba"},
                                                       {"type", "salle_mariage"},
                                                       {"commune", "Cocody"},
                                                       {"adresse", "Rue 12"},
                                                       {"capaciteMax", 100}},
                                           account.access)
                                     .body.toObject()
                                     .value("id")
                                     .toString();
        ReservationForm form;
        QSignalSpy created(&form, &ReservationForm::created);
        form.setStart(QDateTime(QDate::currentDate().addDays(3), QTime(12, 0)), 18, 0);
        QVariantMap fields = fullForm();
        fields.insert("espaceId", espaceId);
        fields.insert("montantTotal", QString(400, u'9'));
        // The refusal comes within submit itself, so the errors can be read on the next line
        // without waiting.
        form.submit(fields);
        QCOMPARE(form.fieldErrors().value("montantTotal").toString(),
                 QStringLiteral("Au plus 100 000 000 000"));
        QVERIFY(!form.busy());
        // Gives a request that should not exist the time to reach the server before the absence is
        // checked.
        QTest::qWait(50);
        QCOMPARE(posts(kReservations).size(), 0);
        QCOMPARE(queue->count(), 0);

        fields.insert("montantTotal", QStringLiteral("350\u00a0000"));
        fields.insert("acompteVerse", "100 000");
        // The same form is submitted again after its refusal, so the earlier error must not keep
        // it blocked.
        form.submit(fields);
        QTRY_COMPARE(created.size(), 1);
        const QJsonObject kept = onServer(kReservations).first().toObject();
        // Compared as JSON values, so a total kept as text or as null would fail even if it looked
        // alike.
        QCOMPARE(kept.value("montantTotal"), QJsonValue(350000));
        QCOMPARE(kept.value("acompteVerse"), QJsonValue(100000));
    }

    // ---- status and payments -------------------------------------------

    void statusChangesBothWays() {
        const QString id = newReservation();
        // Holds the detail open as a page would. The test never reloads it, so the new status can
        // only appear because the change refreshed it.
        ProviderWatch *watch = container->watch(reservationDetailProvider, id, this);
        QTRY_VERIFY(watch->entry()->hasValue());
        ReservationStatusChanger changer;
        QSignalSpy failed(&changer, &ReservationStatusChanger::failed);
        changer.change(id, "CONFIRME");
        changer.change(id, "ANNULE"); // a second tap while the first runs sends nothing
        // The changer is busy as soon as change returns, which is what makes the second call above
        // do nothing.
        QVERIFY(changer.busy());
        QTRY_VERIFY(!changer.busy());
        QTRY_COMPARE(watch->entry()->value().toMap().value("statut").toString(), QStringLiteral("CONFIRME"));
        // Going back from confirmed to option is allowed, and is asked only after the first change
        // has finished.
        changer.change(id, "OPTION");
        QTRY_COMPARE(watch->entry()->value().toMap().value("statut").toString(), QStringLiteral("OPTION"));
        QCOMPARE(failed.size(), 0);
        int patches = 0;
        // Two of the three calls so far reached the back end: the one to confirmed and the one
        // back to option. The one to cancelled was dropped.
        for (const QJsonObject &r : server.requests("/statut"))
            patches += r.value("method").toString() == u"PATCH";
        QCOMPARE(patches, 2);

        // A scripted refusal: the message comes through the signal, the changer is free again, and
        // the status shown stays the last one the back end accepted.
        server.script("PATCH", kReservations + "/" + id + "/statut", 403, QJsonObject{{"message", "Interdit"}});
        changer.change(id, "TERMINE");
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("ApiException(403): Interdit"));
        QVERIFY(!changer.busy());
        QCOMPARE(watch->entry()->value().toMap().value("statut").toString(), QStringLiteral("OPTION"));
        delete watch;
    }

    void paymentBodies_data() {
        QTest::addColumn<QString>("montant");
        QTest::addColumn<double>("sent"); // -1: refused before anything is sent
        QTest::newRow("whole") << "50000" << 50000.0;
        QTest::newRow("grouped") << "50 000" << 50000.0;
        // U+202F, the narrow no-break space that French formatting puts between groups of digits,
        // so a copied amount can be read.
        QTest::newRow("grouped by a narrow no-break space")
            << QStringLiteral("1\u202f500\u202f000") << 1500000.0;
        // The amount must start with a digit; ".5" is refused rather than completed to a half.
        QTest::newRow("leading point") << ".5" << -1.0;
        // Zero is a valid amount, which is why the rows to be refused are marked by a negative
        // number and not by zero.
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("a point alone") << "." << -1.0;
        QTest::newRow("two points") << "1.2.3" << -1.0;
        QTest::newRow("400 digits") << QString(400, u'9') << -1.0;
    }

    void paymentBodies() {
        QFETCH(QString, montant);
        QFETCH(double, sent);
        // The moment is given in UTC, so the text expected for the payment date is the same in
        // every zone.
        const QDateTime at(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC);
        if (sent < 0) {
            // The row ends here: there is no body to look at when building it throws.
            QVERIFY_THROWS_EXCEPTION(std::exception,
                                     PaymentRecorder::body("r1", "Acompte", montant, "especes", "u1", at));
            return;
        }
        const QJsonObject body = PaymentRecorder::body("r1", "  ", montant, "especes", "u1", at);
        QCOMPARE(body.value("montant"), QJsonValue(sent));
        QCOMPARE(body.value("libelle").toString(), QString()); // blanks go, trimmed
        QCOMPARE(body.value("type").toString(), QStringLiteral("ENTREE"));
        QCOMPARE(body.value("categorie").toString(), QStringLiteral("reservation"));
        QCOMPARE(body.value("datePaiement").toString(), QStringLiteral("2026-12-14T10:00:00.000Z"));
    }

    void paymentIsRecordedOnce() {
        const QString id = newReservation();
        PaymentRecorder recorder;
        QSignalSpy saved(&recorder, &PaymentRecorder::saved);
        QSignalSpy failed(&recorder, &PaymentRecorder::failed);
        // An empty label stops the call without a signal, so the single failure counted below
        // belongs to the amount that cannot be read.
        recorder.record(id, "", "1000", "especes"); // nothing without a label
        recorder.record(id, "Acompte", ".", "especes");
        QCOMPARE(failed.size(), 1); // refused before any request
        QVERIFY(!recorder.busy());
        QVERIFY(server.requests(kFinance).isEmpty());

        recorder.record(id, "Acompte", "50000", "mobile_money");
        // The recorder is still busy with the first press, so this one sends nothing and the
        // ledger holds a single entry.
        recorder.record(id, "Acompte", "50000", "mobile_money"); // a second press while it runs
        QTRY_COMPARE(saved.size(), 1);
        QJsonArray ledger = onServer(kFinance);
        QCOMPARE(ledger.size(), 1);
        const QJsonObject t = ledger.first().toObject();
        QCOMPARE(t.value("reservationId").toString(), id);
        QCOMPARE(t.value("recordedByUserId").toString(), account.id);
        QCOMPARE(t.value("modePaiement").toString(), QStringLiteral("mobile_money"));
        QCOMPARE(t.value("categorie").toString(), QStringLiteral("reservation"));

        // Answers are lost (the network layer may try once more on its own):
        // pressed again, the same payment goes as the same write.
        server.loseAnswer("POST", kFinance, 3);
        // Presses the same payment until one press learns that it was saved, five times at most.
        // Each turn waits for either signal, since a press made while the recorder is busy would
        // be ignored and prove nothing.
        for (int press = 0; press < 5 && saved.size() < 2; ++press) {
            const qsizetype before = saved.size() + failed.size();
            recorder.record(id, "Solde", "150000", "especes");
            QTRY_VERIFY(saved.size() + failed.size() > before);
        }
        QCOMPARE(saved.size(), 2);
        // One failure is the unreadable amount from before; the second can only come from a press
        // whose answers were all lost.
        QVERIFY(failed.size() >= 2); // at least one press learnt nothing
        ledger = onServer(kFinance);
        // The first payment and the second, which was kept once in spite of its many sendings.
        QCOMPARE(ledger.size(), 2);
        const QList<QJsonObject> sent = posts(kFinance);
        QVERIFY(sent.size() >= 3);
        // The first POST is the deposit and the second opens the final payment, so every later one
        // must repeat the second's key. Identical keys make the repeats one write for the back
        // end.
        for (qsizetype i = 2; i < sent.size(); ++i)
            QCOMPARE(sent.at(i).value("idempotencyKey").toString(), sent.at(1).value("idempotencyKey").toString());
        // Two different payments must not share a key, or the second would be taken for a repeat
        // of the first and lost.
        QVERIFY(sent.at(0).value("idempotencyKey").toString() != sent.at(1).value("idempotencyKey").toString());
        // And the reservation reads them back as its payments.
        const QVariantMap record = await(container->read(reservationDetailProvider, id)).toMap();
        QCOMPARE(ReservationsUi::paiements(record).size(), 2);
    }

    void staffInvitation() {
        const QVariantMap record{{"reference", "VUZ-2026-00042"},
                                 {"nomEvenement", "Mariage Koné"},
                                 {"espace", QVariantMap{{"nom", "Salle Ivoire"}}}};
        const QString text = ReservationsUi::staffInvitation(record, "004217");
        // The login is the reference in lower case without its dashes: "VUZ-2026-00042" gives
        // "vuz202600042". The code is printed as text, so its leading zeros stay.
        QVERIFY(text.contains("Login : staff_vuz202600042\nCode PIN : 004217"));
        // No start date: no date line.
        QVERIFY(text.contains("*Lieu :* Salle Ivoire\n\n*Identifiants provisoires*"));
        // A record without a reference still gives a login, with "ref" in its place.
        QVERIFY(ReservationsUi::staffInvitation({}, "000000").contains("Login : staff_ref"));
        const QString code = ReservationsUi::newStaffCode();
        QCOMPARE(code.size(), 6);
        QVERIFY(code.toInt() >= 0);
    }

    // ---- the calendar ---------------------------------------------------

    void calendarDays_data() {
        // The zone is a column because the days are local: the same instants can fall on other
        // dates elsewhere. An empty space id means that records of every space are counted.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("espace");
        QTest::addColumn<QStringList>("days");
        // The event starts on 31 January at 20:00 and ends on 2 February at 02:00. Its last day
        // counts although only two hours of it are used; steps of 24 hours from 20:00 would pass
        // the end and miss it.
        QTest::newRow("over a month's end") << QByteArray("Africa/Abidjan") << ""
                                           << QStringList{"2027-01-31=1", "2027-02-01=1", "2027-02-02=1"};
        // Paris moves to summer time in the night of 28 to 29 March, and back
        // in the night of 24 to 25 October: a day of 23 hours, one of 25.
        QTest::newRow("over the spring change") << QByteArray("Europe/Paris") << ""
            << QStringList{"2026-03-28=1", "2026-03-29=1", "2026-03-30=1", "2026-03-31=1"};
        QTest::newRow("over the autumn change") << QByteArray("Europe/Paris") << ""
                                               << QStringList{"2026-10-24=1", "2026-10-25=1", "2026-10-26=1"};
        QTest::newRow("no end: its start day") << QByteArray("Africa/Abidjan") << "" << QStringList{"2026-12-14=1"};
        // An end before the start gives an empty list, not the start day alone, unlike a record
        // that has no end.
        QTest::newRow("end before start: no day") << QByteArray("Africa/Abidjan") << "" << QStringList{};
        // With the filter on "e1" only the finished record remains of the four: one is cancelled,
        // one belongs to another space and one names no space.
        QTest::newRow("cancelled, of another space, without one")
            << QByteArray("Africa/Abidjan") << "e1" << QStringList{"2026-12-14=1"};
        // The same four records without a filter: the cancelled one is still left out, and the one
        // without a space now counts, which makes three.
        QTest::newRow("every space") << QByteArray("Africa/Abidjan") << "" << QStringList{"2026-12-14=3"};
    }

    void calendarDays() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, espace);
        QFETCH(QStringList, days);
        // Must stand before the records are built, as iso reads the zone when it is called, and
        // must last until the grouping below has turned the instants back into local days.
        TimeZoneScope scope(zone);
        // Local times, read in the zone of the row.
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        QVariantList records;
        // In the spring case, 24-hour steps from midnight on the 28th reach 01:00 on the 31st,
        // past the end at 00:30, and lose that day. In the autumn case they fall twice on the
        // 25th, at 00:00 and 23:00, and miss the 26th. The days have to be counted on the
        // calendar.
        if (row.startsWith(u"over a month"))
            records = {resa("a", iso(QDate(2027, 1, 31), QTime(20, 0)), iso(QDate(2027, 2, 2), QTime(2, 0)))};
        else if (row.startsWith(u"over the spring"))
            records = {resa("a", iso(QDate(2026, 3, 28), QTime(0, 0)), iso(QDate(2026, 3, 31), QTime(0, 30)))};
        else if (row.startsWith(u"over the autumn"))
            records = {resa("a", iso(QDate(2026, 10, 24), QTime(0, 0)), iso(QDate(2026, 10, 26), QTime(0, 30)))};
        else if (row.startsWith(u"no end"))
            records = {resa("a", iso(QDate(2026, 12, 14), QTime(20, 0)))};
        else if (row.startsWith(u"end before"))
            records = {resa("a", iso(QDate(2026, 12, 14), QTime(20, 0)), iso(QDate(2026, 12, 13), QTime(20, 0)))};
        else
            records = {resa("a", iso(QDate(2026, 12, 14), QTime(9, 0)), {}, "ANNULE"),
                       resa("b", iso(QDate(2026, 12, 14), QTime(9, 0)), {}, "CONFIRME", "e2"),
                       QVariantMap{{"id", "c"}, {"dateDebut", iso(QDate(2026, 12, 14), QTime(9, 0))}},
                       resa("d", iso(QDate(2026, 12, 14), QTime(9, 0)), {}, "TERMINE")};
        QCOMPARE(daysOf(CalendarDays::grouper(records, espace)), days);
    }

    void calendarAtMost366Days() {
        // The record spans two years but fills 366 days, its first included. 2026 has 365 days, so
        // the 366th is 1 January 2027. The limit keeps a mistaken end date from filling the map
        // without bound.
        const QVariantMap record = resa("a", iso(QDate(2026, 1, 1), QTime(10, 0)), iso(QDate(2028, 1, 1), QTime(10, 0)));
        const auto days = CalendarDays::grouper({record}, QString());
        QCOMPARE(days.size(), 366);
        QCOMPARE(days.lastKey(), QDate(2027, 1, 1));
    }

    void calendarPage() {
        ReservationCalendar calendar;
        // Today is fixed, so the selected day, the title and the cell marked as today do not
        // depend on when the test runs.
        calendar.setToday(QDate(2026, 12, 14));
        QVariantList records;
        // Five events an hour apart on one day, of which only the second is confirmed; the order
        // of the cards and of the dots can be told from that one.
        for (int i = 0; i < 5; ++i)
            records.append(resa(QString::number(i), iso(QDate(2026, 12, 14), QTime(10 + i, 0)),
                                iso(QDate(2026, 12, 14), QTime(11 + i, 0)), i == 1 ? "CONFIRME" : "OPTION"));
        records.append(resa("solo", iso(QDate(2026, 12, 15), QTime(20, 0))));
        calendar.setRecords(records);
        QCOMPARE(calendar.dayCount(), QStringLiteral("5 événements"));
        QCOMPARE(calendar.dayTitle(), QStringLiteral("Lundi 14 décembre"));
        const QVariantList cards = calendar.dayCards();
        QCOMPARE(cards.size(), 5);
        QCOMPARE(cards.at(1).toMap().value("statutLabel").toString(), QStringLiteral("Confirmée"));
        QCOMPARE(cards.at(0).toMap().value("time").toString(), QStringLiteral("10:00 – 11:00"));
        // December 2026 starts on a Tuesday: five weeks, Monday first.
        const QVariantList cells = calendar.cells();
        // One empty cell for the Monday, then 31 days, make 32 cells, completed to five full
        // weeks.
        QCOMPARE(cells.size(), 35);
        QVERIFY(!cells.first().toMap().value("shown").toBool());
        // The 1st is at index 1 because of the empty Monday, so each day's index in this month
        // equals its number.
        const QVariantMap the14th = cells.at(14).toMap();
        QCOMPARE(the14th.value("day").toInt(), 14);
        // The day has five events but three dots: they stand for the first three, in order, with
        // the confirmed one in the middle.
        QCOMPARE(the14th.value("dots").toStringList(), (QStringList{"warning", "success", "warning"}));
        QVERIFY(the14th.value("today").toBool());
        calendar.selectDay(MonthGridDay(QDate(2026, 12, 15)));
        QCOMPARE(calendar.dayCount(), QStringLiteral("1 événement"));
        // An event without an end shows its start alone, with no dash after it.
        QCOMPARE(calendar.dayCards().first().toMap().value("time").toString(), QStringLiteral("20:00"));
        calendar.selectDay(MonthGridDay(QDate(2026, 12, 16)));
        QCOMPARE(calendar.dayCount(), QStringLiteral("Aucun événement"));

        // The grid shrinks from 35 cells to two weeks, and the label then names the month view.
        calendar.toggleFormat();
        QCOMPARE(calendar.formatLabel(), QStringLiteral("Mois"));
        QCOMPARE(calendar.cells().size(), 14);
        calendar.today();
        calendar.toggleFormat();
        // At one month a step, December 2026 is 83 steps from January 2020, so 200 is ample. The
        // bound only keeps the test from running forever if the calendar never said it had reached
        // its first month.
        for (int i = 0; i < 200 && calendar.canPrevious(); ++i)
            calendar.previous();
        QCOMPARE(calendar.title(), QStringLiteral("Janvier 2020"));
    }

  private:
    // Noon stays on the same date when a change to or from summer time moves the clock by an hour,
    // which midnight might not.
    static QDateTime MonthGridDay(const QDate &day) { return QDateTime(day, QTime(12, 0)); }
};

// The test class lives in this .cpp, so its generated moc code has to be included below the class
// for the slots to be found.
QTEST_MAIN(ReservationsDataTest)
#include "tst_reservations_data.moc"
