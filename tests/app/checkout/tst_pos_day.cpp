// A day at the till, drawn from a seed, against the local back end and the
// real on-disk store: sales paid one way, mixed or discounted, cancellations
// before and after their push, pushes cut short, answers lost, the back end
// away and back, the device offline, sign-outs and sign-ins of two
// accounts, restarts of the app's state, and in some days a till process
// killed again and again while it sells. At the end every account's ledger
// holds each sale once, at the amount of its receipt, a reversal only for a
// sale the ledger had, once, and every cancelled sale that reached the
// ledger is taken back; the stock is what the sales left.
//
// CI runs the seeds 1 to 240, in two runs of kSeeds (the second from
// ZELKA_DAY_FIRST=121), side by side. A failing seed is printed with the line
// that replays it alone: ZELKA_DAY_SEED=<n>. ZELKA_DAY_SEEDS=<count> and
// ZELKA_DAY_FIRST=<n> run another range; ZELKA_DAY_TRACE=1 prints each
// day's events.
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "await.h"
#include "core/api/api_config.h"
#include "core/offline/connectivity.h"
#include "core/offline/offline_queue.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "features/auth/data/auth_flows.h"
#include "features/pos/data/pos_checkout.h"
#include "features/pos/data/pos_sessions.h"
#include "features/pos/data/pos_storage.h"
#include "features/pos/data/pos_sync_service.h"
#include "features/profile/data/profile_hub.h"
#include "plugins/shared_preferences_plugin.h"
#include "test_server.h"

namespace {
const QString kPassword = QStringLiteral("motdepasse1");
// Both accounts sell at a register with this same id, so a sale that strays from one account to
// the other is not hidden behind a different register.
const QString kCaisse = QStringLiteral("default");
const QString kFinance = QStringLiteral("/vovad/finance/transactions");
// The number of days in a run when ZELKA_DAY_SEEDS is unset or 0.
constexpr int kSeeds = 120;
// One day in this many has a till process killed while it sells.
constexpr int kKillEvery = 10;
// Far more than a day can use: at most 32 events of at most 12 units each, plus 78 units for the
// largest killed till (1 + 2 + … + 12). The stock therefore cannot run out and change how a sale
// goes.
constexpr int kStockInitial = 100000;

// A failed check inside a day: its text names what broke.
struct DayFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws where QVERIFY would not do: QVERIFY returns from the function it stands in, while an
// exception leaves all the nested helpers at once and reaches the loop over the seeds.
void check(bool ok, const QString &what) {
    if (!ok)
        throw DayFailure(what.toStdString());
}

// Lets the event loop run: detached work of the app goes on meanwhile.
void pump(int ms = 0) {
    // The loop tests its condition last, so pump() with no argument still handles the waiting
    // events once.
    QElapsedTimer timer;
    timer.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (timer.elapsed() < ms);
}

// The ledger knows fewer modes than the till: cash and card keep their own names, and the others
// are all recorded as mobile money.
QString financeMode(ModePaiement mode) {
    switch (mode) {
    case ModePaiement::especes:
        return QStringLiteral("especes");
    case ModePaiement::carte:
        return QStringLiteral("carte");
    default:
        return QStringLiteral("mobile_money");
    }
}

struct Owner {
    QString email;
    QString id;
    QString token;   // the back end's own, for the checks
    QString refresh; // for the killed till's session
    QList<Produit> produits;
};

// What the model knows of one sale.
struct SaleModel {
    QString owner; // account id
    double total = 0;
    QString mode; // the ledger's payment mode
    bool mixed = false;
    bool cancelled = false;
    bool pushedWhenCancelled = false; // stored as pushed when it was cancelled
};
} // namespace

// Every event acts on the real app code and notes its expected effect in sales and sold. The end
// of the day drains what still waits and compares the back end with those two. The fields below
// belong to one day, and runDay() sets them again before use.
class PosDayTest : public QObject {
    Q_OBJECT
    TestServer server;
    FakeConnectivity *network = nullptr;

    // One day.
    quint32 seed = 0;
    // All choices of a day come from this one generator, in a fixed order. An extra draw, or one
    // moved elsewhere, shifts the later ones, and a seed noted earlier then replays a different
    // day.
    QRandomGenerator rng;
    QString database;
    QList<Owner> owners;
    int signedIn = -1; // index in owners, -1: nobody
    bool away = false;
    bool withoutStockRoute = false;
    QHash<QString, SaleModel> sales;              // by sale id
    // Counts units when they are sold and is not lowered by a cancellation, since the stock check
    // expects cancelled units to stay taken out.
    QHash<QString, int> sold;                     // product id -> units sold
    std::unique_ptr<ProviderContainer> container; // this run of the app
    std::unique_ptr<PosSessions> registry;
    QStringList trace;

    // The child program is looked for beside this test's own executable, so both have to be built
    // into the same folder.
    QString child() const {
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("checkout_crash_child"));
    }
    Caisse caisse() const {
        return Caisse{kCaisse, QStringLiteral("Caisse"), QDateTime(QDate(2026, 7, 14), QTime(8, 0))};
    }
    // Needs someone signed in: with signedIn at -1 the index would be out of range. The event loop
    // signs in first whenever nobody is.
    Owner &current() { return owners[signedIn]; }
    // Both ends are included. bounded() leaves out its upper limit, hence the + 1: draw(1, 3)
    // gives 1, 2 or 3.
    int draw(int from, int to) { return int(rng.bounded(from, to + 1)); }
    // bounded(100) gives 0 to 99, so chance(25) is true for the 25 values 0 to 24.
    bool chance(int percent) { return int(rng.bounded(100)) < percent; }
    QElapsedTimer dayClock;
    void note(const QString &event) { trace.append(QString::number(dayClock.elapsed()) + " " + event); }

    // --- the app's runs -------------------------------------------------
    void startApp() {
        // One run of the app over whatever the store holds. The container is made current before
        // the services are installed in it, and the session is restored before the registry loads
        // its open orders.
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        oublierIdsVente();
        await(Session::restore());
        registry = std::make_unique<PosSessions>(nullptr);
        await(registry->load());
    }

    // What the app left running (a push, a replay, a count) ends first.
    void settle() {
        // A push may well fail here, with the back end away. What matters is that it has ended, so
        // the error is dropped and the sales stay for a later push.
        try {
            await(container->notifier<PosSyncService>()->synchroniser(), 60000);
        } catch (...) {
        }
        OfflineQueue *queue = container->notifier<OfflineQueue>();
        QElapsedTimer waited;
        waited.start();
        // The wait has a limit, so a replay that never ends cannot hang the whole run.
        while (queue->replaying() && waited.elapsed() < deadline(10000))
            pump(5);
        pump();
    }

    // The order matters: running work ends, open orders are flushed to the store, the registry
    // goes, and the container is freed only after it has stopped being the current one. Freeing it
    // earlier would leave a current pointer to a dead object.
    void stopApp() {
        settle();
        registry->flush();
        pump();
        registry.reset();
        ProviderContainer::setCurrent(nullptr);
        container.reset();
        pump();
    }

    // A new plugin over the same path. On the first call of a day the folder is new and the store
    // empty; after a killed till the file holds what that process wrote.
    void openStore() {
        PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"),
                                                  new SharedPreferencesPlugin(database));
        pump();
    }

    void signIn(int who) {
        note(QStringLiteral("sign in %1").arg(who));
        await(AuthFlows::signIn(container.get(), owners[who].email, kPassword));
        signedIn = who;
        // The registry is loaded again because the open orders to work on are those of the account
        // that has just signed in.
        await(registry->load());
    }

    void signOut() {
        // Half the time while a push may still be running: it must stop
        // at the change of account, never send one account's sales with
        // the other's token.
        const bool waited = chance(50);
        note(waited ? QStringLiteral("sign out") : QStringLiteral("sign out at once"));
        if (waited)
            settle();
        // The leading :: picks the app's free function. Without it the name would mean this
        // class's own signOut(), which takes no arguments.
        await(::signOut(container.get(), [] { return false; }));
        signedIn = -1;
    }

    // --- the day's events -----------------------------------------------
    void sell() {
        const Owner &owner = current();
        // The order is edited in place through this reference, as a cashier taps products. The
        // total is worked out alongside from the prices, without asking the app.
        PosSession *session = registry->ouvrir(caisse(), std::nullopt);
        PosTicket &order = session->selection();
        // A sale that has been paid must leave an empty order behind. Leftover lines would be
        // charged again and make the total differ from the one worked out here.
        check(!order.aDesLignes(), QStringLiteral("the selected order still holds lines"));
        QHash<QString, int> units;
        double brut = 0;
        const int lines = draw(1, 3);
        for (int i = 0; i < lines; ++i) {
            const Produit &produit = owner.produits.at(draw(0, int(owner.produits.size()) - 1));
            const int quantite = draw(1, 4);
            for (int u = 0; u < quantite; ++u)
                order.ajouter(produit);
            // Added up and not assigned, because the same product may be drawn for two lines of
            // one order.
            units[produit.id] += quantite;
            brut += produit.prix * quantite;
        }
        double remise = 0;
        const int discount = draw(0, 3); // half the sales have a discount
        if (discount == 1) {
            // 100 % is among the choices on purpose: it makes a sale with a total of 0, which must
            // reach the ledger like the others.
            const int percent = QList<int>{10, 20, 50, 100}.at(draw(0, 3));
            order.remise = Remise{true, double(percent), MotifRemise::fidelite, {}};
            remise = brut * percent / 100;
        } else if (discount == 2 && brut >= 200) {
            // Whole hundreds, from 100 up to one hundred below the gross. For a gross of 300 the
            // discount is 100 or 200, so an amount taken off never brings the total to 0.
            remise = 100.0 * draw(1, int(brut / 100) - 1);
            order.remise = Remise{false, remise, MotifRemise::promotion, {}};
        }
        // The order was changed directly through the reference, so the registry has to be told.
        registry->changed();
        const double total = brut - remise;

        PosCheckout checkout;
        checkout.setSessions(registry.get());
        // The checkout gets a copy of the order as a map, and the order's uid as the key that
        // links the sale to the open order.
        check(checkout.ouvrir(caisse().toJson().toVariantMap(), {}, order.toJson().toVariantMap(),
                              QString::number(order.uid())),
              QStringLiteral("the checkout did not open: ") + checkout.erreur());
        // An exact comparison of doubles works here: the prices are multiples of 100, so the
        // percentages used leave whole amounts. 10 % of 300 is 30, which leaves 270.
        check(checkout.total() == total,
              QStringLiteral("the checkout shows %1, the order is %2").arg(checkout.total()).arg(total));
        SaleModel model;
        model.owner = owner.id;
        model.total = total;
        // A total of at least 200 leaves room for three parts: 200 / 3 is 66, and taking off up to
        // 50 still gives a positive first part.
        if (chance(30) && total >= 200) {
            // Two or three modes sharing the total, as the mixed sheet takes them.
            QList<qint64> parts(5, 0);
            qint64 left = qint64(total);
            const int count = draw(2, 3);
            QList<int> modes{0, 1, 2, 3, 4};
            for (int i = 0; i < count; ++i) {
                // takeAt() removes the mode from the list, so the parts fall on different modes.
                const int mode = modes.takeAt(draw(0, int(modes.size()) - 1));
                // Each part is near an equal share, and the last takes all that is left, so the
                // sum is exact. For 1000 in two parts with 20 drawn: 1000 / 2 - 20 = 480, then
                // 520.
                const qint64 part =
                    i == count - 1 ? left : std::max<qint64>(1, left / (count - i) - draw(0, 50));
                parts[mode] += part;
                left -= part;
            }
            PaiementMixteModel sheet;
            sheet.setTotal(total);
            for (int mode = 0; mode < 5; ++mode)
                sheet.saisir(mode, parts[mode] ? QString::number(parts[mode]) : QString());
            check(sheet.valide(), QStringLiteral("the mixed parts do not meet the total"));
            checkout.setMixte(sheet.parts());
            model.mixed = true;
            // The ledger holds a single mode per sale: the first one with an amount in the order
            // of the modes, not in the order they were drawn. With parts on modes 3 and 1 it is
            // mode 1.
            for (int mode = 0; mode < 5 && model.mode.isEmpty(); ++mode)
                if (parts[mode] > 0)
                    model.mode = financeMode(ModePaiement(mode));
        } else {
            const int mode = draw(0, 4);
            checkout.setMode(mode);
            model.mode = financeMode(ModePaiement(mode));
        }
        // Attached before the confirmation starts, since the signal comes while it runs. Exactly
        // one is expected: none is a lost sale, two would be one order paid twice.
        QSignalSpy paid(&checkout, &PosCheckout::encaisse);
        await(checkout.confirmation(), 60000);
        check(paid.size() == 1, QStringLiteral("a sale was not handed back as paid: ") + checkout.erreur());
        const QVariantMap vente = paid.first().first().toMap();
        const QString id = vente.value(QStringLiteral("id")).toString();
        // The id is also the sale's reference in the ledger, so a repeated one would merge two
        // sales there.
        check(!sales.contains(id), QStringLiteral("sale id %1 given twice").arg(id));
        check(vente.value(QStringLiteral("total")).toDouble() == total,
              QStringLiteral("sale %1: receipt %2, order %3")
                  .arg(id)
                  .arg(vente.value("total").toDouble())
                  .arg(total));
        // Recorded once the checkout has handed the sale back, whatever became of its push. From
        // here on the sale must reach the ledger.
        sales.insert(id, model);
        for (auto it = units.cbegin(); it != units.cend(); ++it)
            sold[it.key()] += it.value();
        note(QStringLiteral("sale %1 %2%3")
                 .arg(id)
                 .arg(total)
                 .arg(model.mixed ? QStringLiteral(" mixed") : QString()));
    }

    void cancel() {
        QStringList candidates;
        // Only the signed-in account's sales qualify, and those not cancelled before, so a sale is
        // cancelled at most once.
        for (auto it = sales.cbegin(); it != sales.cend(); ++it)
            if (it->owner == current().id && !it->cancelled)
                candidates.append(it.key());
        if (candidates.isEmpty())
            return;
        // A QHash gives its keys in an order that can change from one process to the next. Sorting
        // makes the drawn position independent of it.
        std::sort(candidates.begin(), candidates.end());
        const QString id = candidates.at(draw(0, int(candidates.size()) - 1));
        // Read before the cancellation, because the model needs the flag as it stood then. A sale
        // whose answer was lost can be in the ledger and still count as not pushed, which is why
        // compare() does not take false to mean absent.
        bool pushed = false;
        for (const Vente &vente : await(loadVentesCaisse(kCaisse)))
            if (vente.id == id)
                pushed = vente.synced;
        const bool stored =
            await(annulerVente(kCaisse, id, MotifAnnulation::erreurCaisse, QDateTime::currentDateTime()));
        check(stored, QStringLiteral("sale %1 to cancel is not stored").arg(id));
        sales[id].cancelled = true;
        sales[id].pushedWhenCancelled = pushed;
        note(QStringLiteral("cancel %1%2").arg(id, pushed ? QStringLiteral(" (pushed)") : QString()));
        // As the history does after a cancellation.
        container->notifier<VentesNonSyncNotifier>()->lancer();
    }

    // An error is expected while the back end is away or a fault is scripted, so it is dropped.
    // What did not go stays waiting, and drain() is where it has to go through.
    void push() {
        note(QStringLiteral("push"));
        try {
            await(container->notifier<VentesNonSyncNotifier>()->synchroniser(), 60000);
        } catch (...) {
        }
    }

    void replay() {
        note(QStringLiteral("replay"));
        try {
            await(container->notifier<OfflineQueue>()->synchroniser(), 60000);
        } catch (...) {
        }
    }

    // Only the address the app uses changes. The server keeps running with all it has recorded, so
    // coming back is a matter of restoring the address.
    void setAway(bool isAway) {
        away = isAway;
        note(isAway ? QStringLiteral("back end away") : QStringLiteral("back end back"));
        ApiConfig::setBaseUrl(isAway ? deadApiBase() : server.apiBase());
    }

    // Unlike setAway(), this changes the reported network type and leaves the address alone: here
    // the app can know that it is offline.
    void setOffline(bool offline) {
        note(offline ? QStringLiteral("offline") : QStringLiteral("online"));
        network->setTypes({offline ? QStringLiteral("none") : QStringLiteral("wifi")});
        pump();
    }

    // The store file and the secure storage are kept, and signedIn is not touched: the account has
    // to come back through Session::restore() for the events that follow to work.
    void restart() {
        note(QStringLiteral("restart"));
        stopApp();
        startApp();
    }

    // A till process sells `count` open orders of the signed-in account and
    // is killed a few times meanwhile; this app then comes back, sells what
    // the till left open (an order it already sold is refused), and every
    // order is sold exactly once.
    void killedTill() {
        const Owner &owner = current();
        const int count = draw(4, 12);
        note(QStringLiteral("killed till, %1 orders").arg(count));
        settle();
        PosSession *session = registry->ouvrir(caisse(), std::nullopt);
        const Produit &produit = owner.produits.first();
        // Order n holds n + 1 units of one product: Table 0 has one unit, Table 3 has four. The
        // quantity is thus the mark by which a stored sale is later traced to its order.
        for (int n = 0; n < count; ++n) {
            PosTicket order(QStringLiteral("Table %1").arg(n));
            for (int u = 0; u <= n; ++u)
                order.ajouter(produit);
            session->tickets.append(order);
        }
        registry->changed();
        // Flushes the orders to the file and lets go of the app's state before the till process
        // opens the same store.
        stopApp();
        // The sales known so far. Any stored sale missing from this set must come from the orders
        // made above.
        QSet<QString> before(sales.keyBegin(), sales.keyEnd());

        const QStringList args{database,      server.apiBase(), server.signIn(owner.email),
                               owner.refresh, owner.id,         QString::number(count)};
        // Each run is killed at a moment drawn from its start-up to its end,
        // unless it finished first; what is left, this app sells below.
        const int runs = draw(1, 3);
        int kills = 0;
        QStringList paidIds;
        for (int run = 0; run < runs; ++run) {
            QProcess till;
            // Errors of the child go straight to this test's output, while its standard output is
            // kept apart to be read for PAID lines.
            till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            till.start(child(), args);
            check(till.waitForStarted(deadline(10000)), QStringLiteral("the till did not start"));
            QElapsedTimer life;
            life.start();
            // False when the drawn time ran out with the till still at work, which is the case
            // that leads to the kill.
            const bool finished = till.waitForFinished(draw(40, 110));
            note(QStringLiteral("till run %1 ms").arg(life.elapsed()));
            if (finished) {
                // A till that ended by itself must have ended well; a crash of its own must not
                // pass for one of the planned kills.
                check(till.exitStatus() == QProcess::NormalExit && till.exitCode() == 0,
                      QStringLiteral("the till failed (%1)").arg(till.exitCode()));
            } else {
                // kill() gives the process no chance to save or tidy up. The wait afterwards makes
                // sure it is gone before the next run opens the same file.
                till.kill();
                till.waitForFinished(deadline(10000));
                ++kills;
            }
            // Read after a kill as well: a sale announced before the process died was shown as
            // paid, and must be found in the store.
            for (const QByteArray &line : till.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() == 3 && parts[0] == "PAID")
                    paidIds.append(QString::fromLatin1(parts[2]));
            }
            if (finished)
                break;
        }

        openStore(); // a new process over the file the till wrote
        startApp();
        // The orders the till left open are sold here, as a cashier would.
        int soldHere = 0;
        if (PosSession *left = registry->session(kCaisse)) {
            // The uids are collected first because selling changes the list of open orders, which
            // must not happen while it is being walked through.
            QList<quint64> uids;
            for (const PosTicket &order : left->tickets)
                if (order.aDesLignes())
                    uids.append(order.uid());
            for (quint64 uid : uids) {
                // Looked up again on each turn, as a pointer kept from before the last sale may no
                // longer be valid. An order that has gone or is empty needs no sale.
                const PosTicket *order = registry->session(kCaisse)->ticketParUid(uid);
                if (!order || !order->aDesLignes())
                    continue;
                PosCheckout checkout;
                checkout.setSessions(registry.get());
                // A refusal is passed over without failing here. If the order was not in fact
                // sold, the count below comes out short and shows it.
                if (!checkout.ouvrir(caisse().toJson().toVariantMap(), {}, order->toJson().toVariantMap(),
                                     QString::number(uid)))
                    continue;
                QSignalSpy paid(&checkout, &PosCheckout::encaisse);
                await(checkout.confirmation(), 60000);
                soldHere += int(paid.size());
            }
        }
        // Each order sold once: its sale is the one of n + 1 units.
        QHash<int, QString> saleOfOrder;
        for (const Vente &vente : await(loadVentesCaisse(kCaisse))) {
            // The store holds the whole day's sales of this register, so those already in the
            // model are left out.
            if (before.contains(vente.id))
                continue;
            check(vente.lignes.size() == 1 && vente.lignes.first().nomProduit == produit.nom,
                  QStringLiteral("a sale %1 that no order made").arg(vente.id));
            // Turns the quantity back into the order's number: three units belong to Table 2.
            const int n = vente.lignes.first().quantite - 1;
            check(n >= 0 && n < count, QStringLiteral("sale %1 of %2 units").arg(vente.id).arg(n + 1));
            check(
                !saleOfOrder.contains(n),
                QStringLiteral("Table %1 sold twice: %2 and %3").arg(n).arg(saleOfOrder.value(n), vente.id));
            saleOfOrder.insert(n, vente.id);
            check(vente.total == produit.prix * (n + 1),
                  QStringLiteral("sale %1 total %2").arg(vente.id).arg(vente.total));
            SaleModel model;
            model.owner = owner.id;
            model.total = vente.total;
            // The orders sold above had no mode set, so cash, the mode a checkout opens with, is
            // what the ledger must show.
            model.mode = financeMode(ModePaiement::especes);
            sales.insert(vente.id, model);
            sold[produit.id] += n + 1;
        }
        // No order was found twice, so a matching number of sales means that each order was sold
        // exactly once.
        check(saleOfOrder.size() == count,
              QStringLiteral("%1 of %2 orders sold").arg(saleOfOrder.size()).arg(count));
        // The other direction of the check: a sale the till announced as paid must have survived
        // the kill.
        for (const QString &id : paidIds)
            check(sales.contains(id), QStringLiteral("sale %1 shown as paid is not stored").arg(id));
        note(QStringLiteral("killed till: %1 kills, %2 shown as paid, %3 sold after it")
                 .arg(kills)
                 .arg(paidIds.size())
                 .arg(soldHere));
    }

    // The second venue's back end, on some days, has only the catalogue's
    // routes for the stock.
    void lackStockRoute() {
        if (!withoutStockRoute)
            return;
        // The 404 makes the app fall back on the catalogue's own update for this account's
        // products. The answers are scripted on the server, so they must be set again after each
        // server.reset().
        for (const Produit &produit : owners.at(1).produits)
            server.script("POST", PosEncaissement::cheminBaisseStock(produit.id), 404,
                          QJsonObject{{"message", "Route inconnue"}}, 100000);
    }

    // --- the end of the day -------------------------------------------
    // Everything that waits goes, account after account.
    void drain() {
        // The faults still scripted go: what waits must go now.
        server.reset();
        // The reset also removed the missing stock route, which is part of this venue and not a
        // fault, so it is put back.
        lackStockRoute();
        if (away)
            setAway(false);
        setOffline(false);
        // What waits belongs to an account and can go only while that account is signed in, so
        // each owner is visited in turn. The account already signed in is not signed in again.
        for (int who = 0; who < owners.size(); ++who) {
            if (signedIn != who) {
                if (signedIn >= 0)
                    signOut();
                signIn(who);
            }
            // Several rounds, because a replay or a push can still leave work for the next one.
            // The loop ends as soon as no sale and no queued write is waiting.
            for (int round = 0; round < 12; ++round) {
                replay();
                push();
                const int waiting = await(container->notifier<PosSyncService>()->nombreNonSynchronisees());
                OfflineQueue *queue = container->notifier<OfflineQueue>();
                const int queued = int(await(queue->current()).size());
                if (waiting == 0 && queued == 0)
                    break;
                // A write the back end refused is never sent again by a
                // replay: waiting more rounds would only hide it.
                const QList<PendingWrite> refused = queue->refusedWrites();
                if (!refused.isEmpty()) {
                    const PendingWrite &first = refused.first();
                    check(false, QStringLiteral("account %1: %2 write(s) refused, the first %3 %4 (key %5): %6 %7")
                                     .arg(who)
                                     .arg(refused.size())
                                     .arg(first.method, first.path, first.idempotencyKey)
                                     .arg(first.refusal->status)
                                     .arg(first.refusal->reason));
                }
                // Round 11 is the twelfth and last: something still waiting then is a failure, and
                // its counts go into the message.
                check(round < 11, QStringLiteral("account %1: %2 sales and %3 writes still wait")
                                      .arg(who)
                                      .arg(waiting)
                                      .arg(queued));
            }
        }
    }

    void compare() {
        for (const Owner &owner : owners) {
            // Read from the server with the account's own token, so the app's idea of what it sent
            // plays no part.
            const TestServer::Answer ledger = server.call("GET", kFinance, {}, owner.token);
            check(ledger.status == 200, QStringLiteral("the ledger read: %1").arg(ledger.status));
            QHash<QString, QList<QJsonObject>> byReference;
            // A list for each reference, not a single entry, so that a duplicate shows up as a
            // size of 2 and does not overwrite the first.
            for (const QJsonValue &value : ledger.body.toArray())
                byReference[value.toObject().value("reference").toString()].append(value.toObject());
            QSet<QString> expected;
            for (auto it = sales.cbegin(); it != sales.cend(); ++it) {
                if (it->owner != owner.id)
                    continue;
                const QString id = it.key();
                const QString reversal = id + QStringLiteral("-annulation");
                // Both references are allowed here, whether or not they occur; the checks that
                // follow decide how many of each there must be.
                expected << id << reversal;
                const QList<QJsonObject> entries = byReference.value(id);
                const QList<QJsonObject> reversals = byReference.value(reversal);
                check(entries.size() <= 1,
                      QStringLiteral("sale %1 in the ledger %2 times").arg(id).arg(entries.size()));
                check(reversals.size() <= 1,
                      QStringLiteral("sale %1 taken back %2 times").arg(id).arg(reversals.size()));
                // A cancelled sale is left out, since one cancelled before its push may rightly
                // never be sent.
                if (!it->cancelled)
                    check(entries.size() == 1, QStringLiteral("sale %1 never reached the ledger").arg(id));
                if (it->pushedWhenCancelled)
                    check(reversals.size() == 1,
                          QStringLiteral("pushed sale %1 cancelled, never taken back").arg(id));
                check(reversals.size() <= entries.size(),
                      QStringLiteral("sale %1 taken back, never in the ledger").arg(id));
                // Either both are there or neither is: 1 and 1 for a sale taken back, 0 and 0 for
                // one that never left the till.
                if (it->cancelled)
                    check(reversals.size() == entries.size(),
                          QStringLiteral("cancelled sale %1 stays in the ledger").arg(id));
                for (const QJsonObject &entry : entries) {
                    check(entry.value("type").toString() == QStringLiteral("ENTREE") &&
                              entry.value("categorie").toString() == QStringLiteral("vente_pos"),
                          QStringLiteral("sale %1 recorded as %2").arg(id, entry.value("type").toString()));
                    check(entry.value("montant").toDouble() == it->total,
                          QStringLiteral("sale %1: ledger %2, receipt %3")
                              .arg(id)
                              .arg(entry.value("montant").toDouble())
                              .arg(it->total));
                    check(entry.value("modePaiement").toString() == it->mode,
                          QStringLiteral("sale %1 paid by %2, ledger %3")
                              .arg(id, it->mode, entry.value("modePaiement").toString()));
                    // The two sides must agree, so the note is required for a mixed sale and must
                    // be absent from any other.
                    check(entry.value("notes").toString().contains(QStringLiteral("Paiement mixte")) ==
                              it->mixed,
                          QStringLiteral("sale %1: notes %2").arg(id, entry.value("notes").toString()));
                }
                for (const QJsonObject &entry : reversals)
                    check(entry.value("type").toString() == QStringLiteral("SORTIE") &&
                              entry.value("montant").toDouble() == it->total,
                          QStringLiteral("reversal of %1: %2 %3")
                              .arg(id, entry.value("type").toString())
                              .arg(entry.value("montant").toDouble()));
            }
            // The checks above start from the sales; this one starts from the ledger, to find
            // entries that no sale of this account explains. The part before the first hyphen is
            // the sale's id, used to say in the message whether the other account sold it.
            for (auto it = byReference.cbegin(); it != byReference.cend(); ++it) {
                const QString sale = it.key().section(QLatin1Char('-'), 0, 0);
                check(expected.contains(it.key()),
                      sales.contains(sale)
                          ? QStringLiteral("account %1's ledger holds %2, sold by account %3")
                                .arg(owner.id, it.key(), sales.value(sale).owner)
                          : QStringLiteral("account %1's ledger holds %2, nobody sold it")
                                .arg(owner.id, it.key()));
            }

            const TestServer::Answer produits = server.call(
                "GET", QStringLiteral("/vovad/pos/produits?caisseId=") + kCaisse, {}, owner.token);
            for (const QJsonValue &value : produits.body.toArray()) {
                const QString id = value.toObject().value("id").toString();
                // A missing stock reads as -1, which the expected value cannot be, so the check
                // below fails and does not take it for an empty stock.
                const int stock = value.toObject().value("stock").toInt(-1);
                // With 7 units sold the stock must be 100000 - 7 = 99993. A decrease sent twice
                // after a lost answer would show here.
                check(stock == kStockInitial - sold.value(id),
                      QStringLiteral("product %1: stock %2, %3 sold").arg(id).arg(stock).arg(sold.value(id)));
            }
        }
    }

    void runDay() {
        dayClock.start();
        // Clears the faults the previous day scripted and did not use up, so a day depends on its
        // own seed alone.
        server.reset();
        // /dev/shm is held in memory on Linux, which spares the disk the many small writes of a
        // run. Elsewhere the default temporary folder is used.
        QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                              ? QStringLiteral("/dev/shm/zelka-day-XXXXXX")
                              : QString());
        check(dir.isValid(), QStringLiteral("no folder for the store"));
        database = dir.filePath(QStringLiteral("preferences.sqlite"));
        owners.clear();
        sales.clear();
        sold.clear();
        trace.clear();
        signedIn = -1;
        away = false;
        ApiConfig::setBaseUrl(server.apiBase());
        network->setTypes({QStringLiteral("wifi")});
        FakeSecureStorage::install();
        openStore();

        // Two venues; one of them has a back end without the relative stock route.
        withoutStockRoute = chance(25);
        for (int i = 0; i < 2; ++i) {
            Owner owner;
            // The time in the address makes it new on each run, so replaying a seed against the
            // same back end does not meet an account that already exists.
            owner.email = QStringLiteral("jour%1-%2-%3@zelka.test")
                              .arg(seed)
                              .arg(i)
                              .arg(QDateTime::currentMSecsSinceEpoch());
            const TestServer::Account account = server.registerAccount(owner.email, kPassword);
            owner.id = account.id;
            owner.token = account.access;
            owner.refresh = account.refresh;
            const QList<QPair<QString, int>> menu{
                {"Bière", 1000}, {"Soda", 300}, {"Brochette", 500}, {"Ticket", 2500}};
            for (const auto &[nom, prix] : menu) {
                const QJsonObject body{{"caisseId", kCaisse},
                                       {"nom", nom},
                                       {"categorie", "boisson"},
                                       {"prix", prix},
                                       {"stock", kStockInitial}};
                const TestServer::Answer made = server.call("POST", "/vovad/pos/produits", body, owner.token);
                check(made.status == 201, QStringLiteral("product not made: %1").arg(made.status));
                // The product is kept as the server returned it, because its id is given there and
                // the later stock checks go by that id.
                owner.produits.append(Produit::fromJson(made.body.toObject()));
            }
            owners.append(owner);
        }
        // Comes after the products are made, since the scripted routes contain their ids.
        lackStockRoute();

        startApp();
        signIn(0);
        // Seeds 10, 20, 30 and so on, which makes 12 of the 120 days of a default run.
        const bool kill = seed % kKillEvery == 0;
        const int events = draw(12, 32);
        // -1 matches no step, so an ordinary day never starts the till. The draw is made on kill
        // days only.
        const int killAt = kill ? draw(0, events - 1) : -1;
        for (int step = 0; step < events; ++step) {
            if (step == killAt && signedIn >= 0) {
                killedTill();
                continue;
            }
            // With nobody signed in, the step goes to a sign-in, and the back end is brought back
            // first because signing in needs its answer.
            if (signedIn < 0) {
                if (away)
                    setAway(false);
                signIn(draw(0, 1));
                continue;
            }
            // The limits are cumulative percentages: below 40 is a sale (40 %), 40 to 51 a
            // cancellation (12 %), 52 to 59 a push (8 %), and so on up to 99.
            const int roll = draw(0, 99);
            if (roll < 40) {
                sell();
            } else if (roll < 52) {
                cancel();
            } else if (roll < 60) {
                push();
            } else if (roll < 65) {
                // A drawn number of posts may pass before the 503, so a push can stop with part of
                // its sales recorded and the rest still waiting.
                server.failAfter("POST", kFinance, draw(0, 3), 503);
                note(QStringLiteral("push cut short"));
                push();
            } else if (roll < 71) {
                // Every send of it, the HTTP stack's own resend included.
                server.loseAnswer("POST", kFinance, 3);
                note(QStringLiteral("finance answer lost"));
                push();
            } else if (roll < 74) {
                // The catalogue's own update where the back end lacks the decrease.
                const Produit &produit = current().produits.at(draw(0, int(current().produits.size()) - 1));
                // The second venue updates its stock by another route, so the answer has to be
                // lost on that one to have an effect.
                if (withoutStockRoute && signedIn == 1)
                    server.loseAnswer("PATCH", QStringLiteral("/vovad/pos/produits/") + produit.id, 3);
                else
                    server.loseAnswer("POST", PosEncaissement::cheminBaisseStock(produit.id), 3);
                note(QStringLiteral("stock answer lost"));
            } else if (roll < 80) {
                setAway(!away);
                // Coming back is followed by a replay, so writes queued meanwhile are sent. Going
                // away is followed by nothing.
                if (!away)
                    replay();
            } else if (roll < 86) {
                // Turns round the state the app itself reports, so no flag has to be kept here in
                // step with it.
                setOffline(!container->notifier<Connectivity>()->offline());
            } else if (roll < 91) {
                restart();
            } else if (roll < 96) {
                signOut();
            } else {
                replay();
            }
        }
        note("drain");
        // Must come before compare(): until the waiting sales are sent, one missing from the
        // ledger would prove nothing.
        drain();
        note("compare");
        compare();
        note("end");
        stopApp();
        // The next day starts on a store of its own.
        PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"), nullptr);
        pump();
        // Frees what deleteLater() has put off, which processEvents() alone may leave waiting. It
        // is done here because the day's folder is removed when this function returns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

  private slots:
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        // Set once for the whole run, unlike the API address, which setAway() changes during a
        // day.
        MarketplaceConfig::setBaseUrl(server.origin());
        network = FakeConnectivity::install();
    }

    void dayOfSalesReachesTheLedgerOnce() {
        // ZELKA_DAY_SEED takes precedence: with it set, the other two variables are ignored and
        // one day is run.
        const QByteArray one = qgetenv("ZELKA_DAY_SEED");
        const quint32 first =
            one.isEmpty() ? quint32(qEnvironmentVariableIntValue("ZELKA_DAY_FIRST")) : one.toUInt();
        quint32 count = one.isEmpty() ? quint32(qEnvironmentVariableIntValue("ZELKA_DAY_SEEDS")) : 1;
        if (count == 0)
            count = kSeeds;
        // Without a first seed the run starts at 1. ZELKA_DAY_FIRST=121 with no count runs 121 to
        // 240.
        const quint32 start = one.isEmpty() && first == 0 ? 1 : first;
        QElapsedTimer timer;
        timer.start();
        int killed = 0;
        for (seed = start; seed < start + count; ++seed) {
            // Seeded anew for each day, so a day draws the same values alone as in the middle of a
            // long run.
            rng.seed(seed);
            QString failure;
            try {
                runDay();
            } catch (const std::exception &e) {
                failure = QString::fromUtf8(e.what());
            }
            if (seed % kKillEvery == 0)
                ++killed;
            if (qEnvironmentVariableIsSet("ZELKA_DAY_TRACE"))
                qInfo().noquote() << "day" << seed << "events:" << trace.join(QStringLiteral("; "));
            if (!failure.isEmpty()) {
                qWarning().noquote() << "day" << seed << "events:" << trace.join(QStringLiteral("; "));
                // QFAIL returns from the test, so the first failing day ends the run. The next one
                // would otherwise start from the state the exception left half taken down.
                QFAIL(qPrintable(QStringLiteral("day %1: %2\nreplay it alone: ZELKA_DAY_SEED=%1 %3")
                                     .arg(seed)
                                     .arg(failure, QCoreApplication::applicationFilePath())));
            }
        }
        qInfo("%u days (%d with a killed till) in %lld ms", count, killed, qint64(timer.elapsed()));
    }
};

// Runs on a core application without a window system, as nothing here draws, so the test needs no
// display.
QTEST_GUILESS_MAIN(PosDayTest)
#include "tst_pos_day.moc"
