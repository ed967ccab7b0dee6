#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <memory>
#include <utility>

#include "await.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/event_tickets/event_tickets.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/qr_gate/data/qr_gate.h"
#include "features/reservations/data/billeterie_tab.h"
#include "test_server.h"

namespace {
const QDateTime kSale(QDate(2026, 12, 19), QTime(18, 5, 7, 250));
const QDateTime kDoor(QDate(2026, 12, 19), QTime(20, 41));
using Outcome = EventTickets::Vente::Outcome;

// Runs several tasks at once, the store answering their calls one at a
// time in arrival order: the interleavings of two quick taps.
struct Interleaved {
    FakePreferences *prefs;
    int pending = 0;
    template <typename T> QCoro::Task<void> track(QCoro::Task<T> task, std::optional<T> *out) {
        ++pending;
        *out = co_await std::move(task);
        --pending;
    }
    void run() {
        for (int turns = 0; pending > 0 && turns < 2000; ++turns) {
            QCoreApplication::processEvents();
            prefs->releaseHeld();
        }
        prefs->hold(false);
        prefs->releaseHeld();
        QCoreApplication::processEvents();
    }
};
} // namespace

// The tickets a reservation sells on this device: the codes they carry,
// the count of each type under quick taps, the quota and price as typed,
// the stored records, and the gate letting a sold ticket in once.
class EventTicketsTest : public QObject {
    Q_OBJECT
    TestServer server;
    FakePreferences *prefs = nullptr;
    std::unique_ptr<ProviderContainer> container;
    QString account;

    TypeTicket addType(const QString &reservationId, const QString &nom, qint64 quota, double prix = 5000) {
        return await(EventTickets::ajouterType(account, reservationId, nom, prix, quota, kSale));
    }
    EventTickets::Vente sell(const QString &reservationId, const QString &typeId) {
        return await(EventTickets::vendre(account, reservationId, typeId, kSale));
    }
    QString physical(const QString &key) const { return Preferences::storageKeyFor(account, key); }

  private slots:
    void initTestCase() { QVERIFY2(server.start(), "the local back end did not start"); }

    void init() {
        ApiConfig::setBaseUrl(server.apiBase());
        server.reset();
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        FakeConnectivity::install({QStringLiteral("wifi")});
        ProviderContainer::setCurrent(nullptr);
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        const TestServer::Account owner = server.registerAccount(
            QStringLiteral("billets%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        await(Session::begin(owner.access, owner.refresh, owner.id));
        account = Preferences::instance().account();
    }

    void cleanup() {
        QrGate::setClock({});
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    // The code a sale gives: the reservation's first 8 characters, the
    // type's name in capitals without spaces, the instant and four digits
    // from 0 to 8 from the secure source.
    void soldTicketCodes_data() {
        QTest::addColumn<QString>("reservationId");
        QTest::addColumn<QString>("typeNom");
        QTest::addColumn<QString>("start");
        QTest::newRow("long id, accent and space") << "66f1c2d3e4f5a6b7"
                                                   << "Entrée VIP"
                                                   << "TKT_66f1c2d3_ENTRÉEVIP_";
        QTest::newRow("short id whole") << "r1"
                                        << "Early Bird"
                                        << "TKT_r1_EARLYBIRD_";
        QTest::newRow("underscores stay") << "r_1_long_id"
                                          << "vip_2 jours"
                                          << "TKT_r_1_long_VIP_2JOURS_";
    }
    void soldTicketCodes() {
        QFETCH(QString, reservationId);
        QFETCH(QString, typeNom);
        QFETCH(QString, start);
        const TypeTicket type = addType(reservationId, typeNom, 400);
        QSet<QString> codes;
        for (int i = 0; i < 40; ++i) {
            const EventTickets::Vente vente = sell(reservationId, type.id);
            QCOMPARE(vente.outcome, Outcome::Sold);
            const QString code = vente.ticket.codeQr;
            QVERIFY2(code.startsWith(start), qPrintable(code));
            const QString suffix = code.mid(start.size());
            QVERIFY2(QRegularExpression(QStringLiteral("^%1[0-8]{4}$").arg(kSale.toMSecsSinceEpoch()))
                         .match(suffix)
                         .hasMatch(),
                     qPrintable(code));
            codes.insert(code);
        }
        QCOMPARE(codes.size(), 40); // one code per ticket, even within one millisecond
    }

    // Two taps on "Vendre" whose reads and writes interleave, beside a
    // second "Créer": two tickets, two seats, the type's count two; two
    // types made in the same millisecond stay two.
    void quickTapsLoseNothing() {
        const TypeTicket vip = addType("r", "VIP", 10);
        prefs->hold(true);
        Interleaved run{prefs};
        std::optional<EventTickets::Vente> first, second;
        std::optional<TypeTicket> made;
        run.track(EventTickets::vendre(account, "r", vip.id, kSale), &first);
        run.track(EventTickets::vendre(account, "r", vip.id, kSale), &second);
        run.track(EventTickets::ajouterType(account, "r", "Table", 50000, 8, kSale), &made);
        run.run();
        QVERIFY(first && second && made);
        QCOMPARE(first->outcome, Outcome::Sold);
        QCOMPARE(second->outcome, Outcome::Sold);
        QVERIFY(first->ticket.codeQr != second->ticket.codeQr);

        const QList<TicketVendu> tickets = await(EventTickets::loadTicketsVendus(account, "r"));
        QCOMPARE(tickets.size(), 2);
        const QList<TypeTicket> types = await(EventTickets::loadTypesTicket(account, "r"));
        QCOMPARE(types.size(), 2);
        QCOMPARE(types.at(0).vendu, 2);
        QCOMPARE(types.at(1).nom, QStringLiteral("Table"));
        QVERIFY(types.at(0).id != types.at(1).id);
        QCOMPARE(BilleterieTabModel::resumeOf(types).value("compte").toString(), QStringLiteral("2 / 18"));
    }

    // The last seat of a quota goes to one of two quick sales; the other is
    // told the type is full, and nothing more is stored.
    void theQuotaHoldsUnderQuickSales() {
        const TypeTicket last = addType("r", "Backstage", 1);
        prefs->hold(true);
        Interleaved run{prefs};
        std::optional<EventTickets::Vente> first, second;
        run.track(EventTickets::vendre(account, "r", last.id, kSale), &first);
        run.track(EventTickets::vendre(account, "r", last.id, kSale), &second);
        run.run();
        QCOMPARE(QSet<int>({int(first->outcome), int(second->outcome)}),
                 QSet<int>({int(Outcome::Sold), int(Outcome::Full)}));
        QCOMPARE(await(EventTickets::loadTicketsVendus(account, "r")).size(), 1);
        QCOMPARE(await(EventTickets::loadTypesTicket(account, "r")).at(0).vendu, 1);
        QCOMPARE(sell("r", "inconnu").outcome, Outcome::NoType);
    }

    // What the add sheet reads from its fields: thousands grouped by spaces
    // are read, a dot or a comma is refused with a message, never read as
    // 0, as a thousandth or as the default quota; an empty quota is 999.
    void typedFigures_data() {
        QTest::addColumn<QString>("prix");
        QTest::addColumn<QString>("quota");
        QTest::addColumn<bool>("pret");
        QTest::addColumn<double>("prixLu");
        QTest::addColumn<qint64>("quotaLu");
        QTest::addColumn<bool>("erreurPrix");
        QTest::addColumn<bool>("erreurQuota");
        QTest::newRow("plain") << "5000"
                               << "250" << true << 5000.0 << qint64(250) << false << false;
        QTest::newRow("empty quota is the default") << "2000"
                                                    << "" << true << 2000.0 << qint64(999) << false << false;
        QTest::newRow("blank quota is the default")
            << "2000"
            << "  " << true << 2000.0 << qint64(999) << false << false;
        QTest::newRow("quota 0 is full at once") << "2000"
                                                 << "0" << true << 2000.0 << qint64(0) << false << false;
        QTest::newRow("grouped by a space") << "1 000"
                                            << "1 000" << true << 1000.0 << qint64(1000) << false << false;
        QTest::newRow("grouped by no-break spaces")
            << "12\u00a0500"
            << "1\u202f500" << true << 12500.0 << qint64(1500) << false << false;
        QTest::newRow("dot in the quota") << "5000"
                                          << "1.000" << false << 5000.0 << qint64(999) << false << true;
        QTest::newRow("comma in the quota") << "5000"
                                            << "1,000" << false << 5000.0 << qint64(999) << false << true;
        QTest::newRow("dot in the price") << "1.000"
                                          << "10" << false << 0.0 << qint64(10) << true << false;
        QTest::newRow("badly grouped") << "10 00"
                                       << "10" << false << 0.0 << qint64(10) << true << false;
        QTest::newRow("quota above a million")
            << "5000"
            << "2 000 000" << false << 5000.0 << qint64(999) << false << true;
        QTest::newRow("empty price, no message") << ""
                                                 << "10" << false << 0.0 << qint64(10) << false << false;
    }
    void typedFigures() {
        QFETCH(QString, prix);
        QFETCH(QString, quota);
        QFETCH(bool, pret);
        const BilleterieTabModel::LectureType lu =
            BilleterieTabModel::lire(QStringLiteral("VIP"), prix, quota);
        QCOMPARE(lu.pret, pret);
        QTEST(lu.prix, "prixLu");
        QTEST(lu.quota, "quotaLu");
        QTEST(!lu.erreurPrix.isEmpty(), "erreurPrix");
        QTEST(!lu.erreurQuota.isEmpty(), "erreurQuota");
        // The refusals say why, in French.
        if (!lu.erreurQuota.isEmpty())
            QVERIFY2(lu.erreurQuota.contains(QStringLiteral("12 500")) ||
                         lu.erreurQuota.startsWith("Au plus"),
                     qPrintable(lu.erreurQuota));
        QVERIFY(!BilleterieTabModel::lire(QStringLiteral("   "), QStringLiteral("5000"), QString()).pret);
    }

    // Records as stored: a type without its count has sold none, a ticket
    // without "scanned" is not scanned. A quota that is not a whole count,
    // a sale time that is not a date or that would be written back past
    // year 9999 leaves that record out, never the others, and it stays
    // stored as it is.
    void storedRecordsRead() {
        prefs->seedRecord(physical("billetterie_types_s"), "1",
                          R"({"id":"1","nom":"VIP","prix":5000,"quota":10})");
        prefs->seedRecord(physical("billetterie_ventes_s"), "1#1",
                          R"({"id":"2","typeId":"1","typeNom":"VIP","prix":5000,"codeQr":"TKT_s_VIP_1",)"
                          R"("createdAt":"2026-12-19T18:05:07.250"})");
        const QList<TypeTicket> types = await(EventTickets::loadTypesTicket(account, "s"));
        QCOMPARE(types.at(0).vendu, 0);
        const QList<TicketVendu> tickets = await(EventTickets::loadTicketsVendus(account, "s"));
        QVERIFY(!tickets.at(0).scanned);
        QCOMPARE(tickets.at(0).createdAt, kSale);

        prefs->seedRecord(physical("billetterie_types_s"), "2",
                          R"({"id":"2","nom":"Table","prix":1,"quota":2.5})");
        prefs->seedRecord(physical("billetterie_types_s"), "3",
                          R"({"id":"3","nom":"Loge","prix":1,"quota":1e19})");
        prefs->seedRecord(physical("billetterie_types_s"), "4",
                          R"({"id":"4","nom":"Carré","prix":1e300,"quota":10})");
        const QStringList typeRows = prefs->records(physical("billetterie_types_s"));
        QCOMPARE(await(EventTickets::loadTypesTicket(account, "s")).size(), 1);
        QCOMPARE(prefs->records(physical("billetterie_types_s")), typeRows);
        for (const char *createdAt : {"hier soir", "9999-12-31T23:00:00-14:00", "0001-01-01T00:00:00+14:00"})
            prefs->seedRecord(physical("billetterie_ventes_s"),
                              QStringLiteral("1#") + QLatin1String(createdAt),
                              QStringLiteral(R"({"id":"3","typeId":"1","typeNom":"VIP","prix":5000,)"
                                             R"("codeQr":"TKT_s_VIP_2","createdAt":"%1"})")
                                  .arg(QLatin1String(createdAt)));
        const QStringList ticketRows = prefs->records(physical("billetterie_ventes_s"));
        const QList<TicketVendu> readable = await(EventTickets::loadTicketsVendus(account, "s"));
        QCOMPARE(readable.size(), 1);
        QCOMPARE(readable.first().codeQr, QStringLiteral("TKT_s_VIP_1"));
        QCOMPARE(prefs->records(physical("billetterie_ventes_s")), ticketRows);
    }

    // A stored id at the end of the integers (a damaged record) takes no part
    // in the next one: one past it would overflow.
    void aTypeAfterAnIdAtTheEndOfTheIntegers() {
        prefs->seedRecord(physical("billetterie_types_s"), "9223372036854775807",
                          R"({"id":"9223372036854775807","nom":"VIP","prix":5000,"quota":10})");
        const TypeTicket made = await(EventTickets::ajouterType(account, "s", "Table", 1000, 2, kSale));
        QCOMPARE(made.id, QString::number(kSale.toMSecsSinceEpoch()));
    }

    // The summary and a type's card as the tab shows them.
    void tabFigures() {
        TypeTicket a{"1", "VIP", 5000, 10, 3};
        TypeTicket b{"2", "Standard", 2000, 999, 1};
        const QVariantMap resume = BilleterieTabModel::resumeOf({a, b});
        QCOMPARE(resume.value("revenus").toString(), Formats::money(17000));
        QCOMPARE(resume.value("compte").toString(), QStringLiteral("4 / 1009"));
        QCOMPARE(BilleterieTabModel::typeView(b).value("ligne").toString(),
                 QStringLiteral("1 vendus / 999 quota — 998 restants"));
        const TypeTicket full{"3", "Table", 1000, 2, 2};
        QVERIFY(BilleterieTabModel::typeView(full).value("plein").toBool());
        QVERIFY(!BilleterieTabModel::typeView(full).value("vendable").toBool());
        const TypeTicket none{"4", "Gratuit", 0, 0, 0};
        QVERIFY(!BilleterieTabModel::typeView(none).value("plein").toBool());
        QCOMPARE(BilleterieTabModel::typeView(none).value("ratio").toDouble(), 0.0);
        // A sold ticket's card says when the gate let it in.
        TicketVendu ticket{"5", "1", "VIP", 5000, "TKT_r_VIP_1", kSale, false, std::nullopt};
        QCOMPARE(BilleterieTabModel::ticketView(ticket).value("heure").toString(),
                 QStringLiteral("19/12 18:05"));
        QCOMPARE(BilleterieTabModel::ticketView(ticket).value("entree").toString(), QString());
        ticket.scanned = true;
        ticket.entreeA = kDoor;
        QCOMPARE(BilleterieTabModel::ticketView(ticket).value("entree").toString(),
                 QStringLiteral("Entré à 20:41"));
    }

    // The WhatsApp text, with or without the event's name, in a link that
    // names no recipient.
    void whatsAppText() {
        const QVariantMap ticket{{"typeNom", "VIP"}, {"codeQr", "TKT_r1_VIP_17660000000001234"}};
        QCOMPARE(BilleterieTabModel::whatsAppText(ticket, {{"id", "r1"}, {"nomEvenement", "Gala"}}),
                 QStringLiteral("*🎫 Ticket VIP*\nÉvénement : Gala\nCode : TKT_r1_VIP_17660000000001234\n\n"
                                "_Présentez ce QR code à l'entrée_\n_Zelka Vovad_"));
        QVERIFY(BilleterieTabModel::whatsAppText(ticket, {{"id", "r1"}}).contains(u"\nÉvénement : \nCode"));
        const QString url = BilleterieTabModel::whatsAppUrl(ticket, {{"id", "r1"}});
        QVERIFY2(url.startsWith(QStringLiteral("https://wa.me/?text=*%F0%9F%8E%AB%20Ticket%20VIP*%0A")),
                 qPrintable(url));
    }

    // At the gate a ticket sold here is let in once, without asking the
    // back end, which does not know it; a second scan is refused as used.
    // A "TKT_" code no sale of this device made still goes to the back end.
    void theGateLetsASoldTicketInOnce() {
        const TypeTicket vip = addType("66f1c2d3e4f5a6b7", "Entrée VIP", 10);
        const QString code = sell("66f1c2d3e4f5a6b7", vip.id).ticket.codeQr;
        QrGate::setClock([] { return kDoor; });
        QrGate gate;
        QList<std::function<void()>> clearings;
        gate.setScheduler(
            [&clearings](int, std::function<void()> step) { clearings.append(std::move(step)); });
        gate.startScanning();
        const auto scan = [&gate, &clearings](const QString &text) {
            for (const auto &clear : std::exchange(clearings, {}))
                clear();
            gate.onDetect({QVariant(text)});
            QElapsedTimer waited;
            waited.start();
            while (gate.processing() && waited.elapsed() < deadline(20000))
                QTest::qWait(2);
            return gate.result();
        };

        QVariantMap result = scan(code);
        QCOMPARE(result.value("title").toString(), QStringLiteral("Accès autorisé"));
        QCOMPARE(result.value("nom").toString(), QStringLiteral("Ticket Entrée VIP"));
        QCOMPARE(result.value("details").toString(), QStringLiteral("Entrée à 20:41"));
        const TicketVendu stored = await(EventTickets::loadTicketsVendus(account, "66f1c2d3e4f5a6b7")).at(0);
        QVERIFY(stored.scanned);
        QCOMPARE(stored.entreeA, kDoor);

        QrGate::setClock([] { return kDoor.addSecs(600); });
        result = scan(code);
        QCOMPARE(result.value("title").toString(), QStringLiteral("Accès refusé"));
        QCOMPARE(result.value("nom").toString(), QStringLiteral("Ticket déjà utilisé"));
        QCOMPARE(result.value("details").toString(), QStringLiteral("Entré à 20:41"));
        QVERIFY(server.requestBodies("POST", "/vovad/qr/scanner").isEmpty());

        result = scan(QStringLiteral("TKT_1_0123_0")); // a till's ticket
        QCOMPARE(result.value("nom").toString(), QStringLiteral("—"));
        QCOMPARE(result.value("details").toString(), QStringLiteral("Code inconnu"));
        QCOMPARE(server.lastBody("POST", "/vovad/qr/scanner").value("codeQr").toString(),
                 QStringLiteral("TKT_1_0123_0"));
        QCOMPARE(gate.nbAutorises(), 1);
        QCOMPARE(gate.nbRefuses(), 2);
    }

    // Two gates scanning one ticket at once let it in once, however the
    // store's answers interleave.
    void twoGatesAtOnceLetInOnce() {
        const TypeTicket vip = addType("r", "VIP", 10);
        const QString code = sell("r", vip.id).ticket.codeQr;
        prefs->hold(true);
        Interleaved run{prefs};
        std::optional<EventTickets::Entree> first, second;
        run.track(EventTickets::admettre(account, code, kDoor), &first);
        run.track(EventTickets::admettre(account, code, kDoor.addSecs(1)), &second);
        run.run();
        using Entree = EventTickets::Entree::Outcome;
        QCOMPARE(QSet<int>({int(first->outcome), int(second->outcome)}),
                 QSet<int>({int(Entree::Admitted), int(Entree::AlreadyUsed)}));
        QCOMPARE(await(EventTickets::admettre(account, "TKT_r_VIP_0", kDoor)).outcome, Entree::Unknown);
        QCOMPARE(await(EventTickets::admettre(account, "BLT-ABC", kDoor)).outcome, Entree::NotATicket);
    }
};

QTEST_MAIN(EventTicketsTest)
#include "tst_event_tickets.moc"
