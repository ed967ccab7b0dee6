// One complete checkout of an open order of the register, from "Confirmer
// l'encaissement" to the sale stored with its order emptied and its stock
// change queued (one commit) and handed back, with 100 000 sales already
// stored in the register and the back end on loopback, as a ratio to one
// durable single-row SQLite commit measured in the same run on the same
// disk; beside it the steps after the sale (stock lowered on the back end,
// push started). Then the 80 mm receipt PDF of a 30-line sale.
//
// Then the running program, signed in with 0 and with 100 000 stored sales
// (each in a process of its own, the dashboard open at the evening with its
// count of today's sales and its evening card, the badge of sales waiting
// for finance): its resident memory after the sign-in, 100 000 against 0;
// the longest UI-thread block from "Se connecter" to the dashboard's
// figures; checkouts made on the register's screen as a cashier makes them
// (two beers tapped on the order, "Encaisser", then the real "Confirmer
// l'encaissement" clicked), each timed from that click until the push is
// done and every figure on screen counts the sale, as a ratio to one
// durable commit and beside the steps a pushed sale cannot skip, timed
// alone; its longest UI-thread block spans everything the click sets
// going (the sheet going down, the receipt's dialog coming up); the first
// receipt of the run; each with the longest UI-thread block.
//   QT_QPA_PLATFORM=offscreen build/bin/bench_pos_checkout
// ZELKA_BENCH_BLAME=<ms> names the UI thread's events of that length or
// more during the program's sign-in and checkouts.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <functional>
#include <optional>

#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>

#include "await.h"
#include "bench_short.h"
#include "core/api/api_client.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/time/app_clock.h"
#include "durable_floor.h"
#include "fake_plugins.h"
#include "features/dashboard/data/bilan_du_soir.h"
#include "features/dashboard/data/dashboard_providers.h"
#include "features/dashboard/data/dashboard_texts.h"
#include "features/pos/data/pos_checkout.h"
#include "features/pos/data/pos_recu.h"
#include "features/pos/data/pos_sessions.h"
#include "features/pos/data/pos_storage.h"
#include "features/pos/data/pos_sync_service.h"
#include "longest_block.h"
#include "plugins/shared_preferences_plugin.h"
#include "process_figures.h"
#include "screen_bench.h"
#include "screen_driver.h"
#include "test_server.h"

namespace {
const int kSamples = BenchShort::size(40, 2);
const int kStored = BenchShort::size(100000, 2000);
const QString kCaisse = QStringLiteral("default");

Vente storedSale(int n) {
    Vente v;
    v.id = QStringLiteral("17000000%1").arg(n, 5, 10, QLatin1Char('0'));
    v.caisseId = kCaisse;
    v.lignes = {LigneVente{QStringLiteral("Bière Castel"), CategorieProduit::boisson, 1000, 2, {}}};
    v.total = v.totalBrut = 2000;
    v.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(qint64(n) * 60);
    v.synced = true;
    return v;
}

bool fill(const QString &path, const QString &list) {
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        ok = ok && query.exec(QStringLiteral("BEGIN IMMEDIATE"));
        query.prepare(
            QStringLiteral("INSERT INTO records (list, seq, id, value, at) VALUES (?, ?, ?, ?, ?)"));
        for (int i = 0; ok && i < kStored; ++i) {
            const Vente v = storedSale(i);
            query.addBindValue(list);
            query.addBindValue(i + 2); // after the one row written through the app
            query.addBindValue(v.id);
            query.addBindValue(QString::fromUtf8(QJsonDocument(v.toJson()).toJson(QJsonDocument::Compact)));
            query.addBindValue(posMomentText(v.createdAt));
            ok = query.exec();
        }
        ok = ok && query.exec(QStringLiteral("COMMIT"));
        if (!ok)
            std::printf("filling the sales failed: %s\n", qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return ok;
}

QVariantMap order(const QJsonObject &produit, int n) {
    return QJsonObject{{"label", QStringLiteral("Table %1").arg(n)},
                       {"lignes", QJsonArray{QJsonObject{{"produit", produit}, {"quantite", 2}},
                                             QJsonObject{{"produit", QJsonObject{{"id", "t1"},
                                                                                 {"nom", "Ticket VIP"},
                                                                                 {"categorie", "ticket"},
                                                                                 {"prix", 5000}}},
                                                         {"quantite", 1}}}},
                       {"clientNom", "Awa Koné"},
                       {"clientTel", "0701020304"}}
        .toVariantMap();
}

// The program's part --------------------------------------------------------

constexpr int kToday = 300;       // of the stored sales, today's
const int kProgramSales = BenchShort::size(10, 2); // checkouts in the running program
const QString kPassword = QStringLiteral("motdepasse1");

// A sale of the history: sent to finance long ago, two lines, a waiter.
Vente historySale(int n, const QDateTime &at) {
    Vente v;
    v.id = QStringLiteral("h%1").arg(n);
    v.caisseId = kCaisse;
    v.serveurNom = QStringLiteral("Awa");
    v.lignes = {LigneVente{QStringLiteral("Bière Castel"), CategorieProduit::boisson, 1000, 2, {}},
                LigneVente{QStringLiteral("Poulet braisé"), CategorieProduit::nourriture, 4500, 1, {}}};
    v.total = v.totalBrut = 6500;
    v.createdAt = at;
    v.synced = true;
    return v;
}

// `size` sales one per 5 minutes back from yesterday evening, the last
// kToday of them this morning, written straight into the rows.
bool fillHistory(const QString &path, const QString &list, int size) {
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("history"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        ok = ok && query.exec(QStringLiteral("BEGIN IMMEDIATE"));
        query.prepare(
            QStringLiteral("INSERT INTO records (list, seq, id, value, at) VALUES (?, ?, ?, ?, ?)"));
        const QDateTime morning(QDate::currentDate(), QTime(8, 0));
        const QDateTime yesterdayEvening(QDate::currentDate().addDays(-1), QTime(23, 55));
        const int older = std::max(0, size - kToday);
        for (int i = 0; ok && i < size; ++i) {
            const QDateTime at = i < older ? yesterdayEvening.addSecs(-qint64(older - 1 - i) * 300)
                                           : morning.addSecs(qint64(i - older) * 60);
            const Vente v = historySale(i, at);
            query.addBindValue(list);
            query.addBindValue(i + 1);
            query.addBindValue(v.id);
            query.addBindValue(QString::fromUtf8(QJsonDocument(v.toJson()).toJson(QJsonDocument::Compact)));
            query.addBindValue(posMomentText(v.createdAt));
            ok = query.exec();
        }
        ok = ok && query.exec(QStringLiteral("COMMIT"));
        if (!ok)
            std::printf("filling the sales failed: %s\n", qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("history"));
    return ok;
}

// The device of an account that sold for a long time: its register, its
// older sales long set aside, `size` sales. The file is let go afterwards.
bool prepareDevice(const QString &path, const QString &account, int size) {
    PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"),
                                              new SharedPreferencesPlugin(path));
    Preferences::instance().setAccount(account);
    await(Preferences::instance().setBool(QStringLiteral("pos_sync_historique_migre"), true));
    await(saveCaisses({defaultCaisse(QDateTime::currentDateTime().addYears(-1))}));
    const bool ok =
        fillHistory(path, Preferences::instance().storageKey(QStringLiteral("pos_ventes_") + kCaisse), size);
    Preferences::instance().setAccount(QString());
    PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"), nullptr);
    return ok;
}

bool settledWith(ProviderEntry *entry, const std::function<bool(const QVariant &)> &value) {
    return entry && !entry->loading() && entry->hasValue() && value(entry->value());
}

// The evening card's model, wherever the card is in the item tree.
BilanDuSoirModel *eveningCardIn(QQuickItem *item) {
    if (auto *card = item->findChild<BilanDuSoirModel *>(QString(), Qt::FindDirectChildrenOnly))
        return card;
    for (QQuickItem *child : item->childItems())
        if (BilanDuSoirModel *card = eveningCardIn(child))
            return card;
    return nullptr;
}

// Until the item has stopped moving (a sheet rising): a click then lands on it.
bool still(QQuickItem *item) {
    QPointF last(-1, -1);
    QElapsedTimer unmoved;
    unmoved.start();
    return waitUntil(
        [&] {
            const QPointF now = item->mapToScene(QPointF(0, 0));
            if (now != last) {
                last = now;
                unmoved.restart();
            }
            return unmoved.elapsed() >= 100;
        },
        30000);
}

BilanDuSoirModel *eveningCard(QQuickView *view) {
    return eveningCardIn(view->contentItem());
}

// The steps a pushed sale cannot skip, done straight one after the other
// in the signed-in program with nothing else to do: the sale's commit, its
// mark as attempted before the post (a post whose answer is lost may have
// reached the ledger), its post to finance through the app's client on
// loopback, its mark as pushed. Each commit is the floor's own (one row,
// WAL, synchronous=FULL); the median of `samples` chains. No checkout can
// wait less than this, so it shows how much of the wait is the program's.
double unavoidableChainMs(const QString &path, int samples) {
    QList<double> times;
    {
        QSqlQuery query = durableInsert(path, QStringLiteral("chain"));
        ApiClient api;
        QElapsedTimer timer;
        for (int i = 0; i < samples; ++i) {
            Vente sale = historySale(i, QDateTime::currentDateTime());
            sale.id = QString::number(QDateTime::currentMSecsSinceEpoch() * 100 + i);
            const QString text =
                QString::fromUtf8(QJsonDocument(sale.toJson()).toJson(QJsonDocument::Compact));
            const QJsonObject transaction = sale.toFinanceTransaction();
            RequestOptions options;
            options.idempotencyKey = QStringLiteral("pos-finance-") + sale.id;
            timer.start();
            for (int commit = 0; commit < 2; ++commit) { // the sale, then its mark as attempted
                query.addBindValue(text);
                query.exec();
            }
            await(api.post(QStringLiteral("/vovad/finance/transactions"), transaction, options));
            query.addBindValue(text); // its mark as pushed
            query.exec();
            times.append(timer.nsecsElapsed() / 1e6);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("chain"));
    return median(times);
}

// One run of the program (a process of its own), signed in over `stored`
// sales; prints "program <stored> <figures...>".
int runProgram(const QStringList &args) {
    const QString apiBase = args.value(0);
    const QString origin = args.value(1);
    const QString path = args.value(2);
    const QString email = args.value(3);
    const int stored = args.value(4).toInt();
    const QJsonObject produit = QJsonDocument::fromJson(args.value(5).toUtf8()).object();
    ApiConfig::setBaseUrl(apiBase);
    MarketplaceConfig::setBaseUrl(origin);
    PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"),
                                              new SharedPreferencesPlugin(path));
    FakeSecureStorage::install();
    FakeConnectivity::install({QStringLiteral("wifi")});
    // The evening, at least: the dashboard shows its evening card. The
    // clock still runs, so the sales made now are before its "now".
    const qint64 shift = std::max<qint64>(
        0, QDateTime::currentDateTime().secsTo(QDateTime(QDate::currentDate(), QTime(19, 0))));
    AppClock::set([shift] { return QDateTime::currentDateTime().addSecs(shift); });
    QString error;
    std::unique_ptr<QQuickView> view = ScreenDriver::startApp(QSize(1280, 800), &error);
    if (!view) {
        std::printf("the app did not start: %s\n", qPrintable(error));
        return 1;
    }
    ScreenDriver ui(view.get());
    // From the click on "Se connecter": the start and the sign-in screen
    // before it are bench_startup's.
    if (!waitUntil([&] { return ui.isShown(QStringLiteral("loginScreen")); }, 60000)) {
        std::printf("the sign-in screen never showed\n");
        return 1;
    }
    ui.type(QStringLiteral("loginField"), email);
    ui.type(QStringLiteral("passwordField"), kPassword);
    UiBlockWatch watch;
    watch.start();
    BlameApplication::recording = true;
    ui.click(QStringLiteral("signInButton"));
    if (!waitUntil([&] { return ui.isShown(QStringLiteral("mainScreen")); }, 60000)) {
        std::printf("the sign-in did not end on the main screen\n");
        return 1;
    }
    ProviderContainer *container = ProviderContainer::current();
    // Found once and kept while it lives: walking the whole item tree at
    // every poll would itself hold the UI thread the checkout is timed on.
    QPointer<BilanDuSoirModel> foundCard;
    const auto eveningCardNow = [&]() -> BilanDuSoirModel * {
        if (!foundCard)
            foundCard = eveningCard(view.get());
        return foundCard.data();
    };
    const int today = stored > 0 ? kToday : 0;
    const auto isCount = [](int n) { return [n](const QVariant &v) { return v.toInt() == n; }; };
    const bool signedIn = waitUntil(
        [&] {
            BilanDuSoirModel *card = eveningCardNow();
            return settledWith(container->existing(ventesNonSyncProvider), isCount(0)) &&
                   settledWith(container->existing(posVentesCountProvider), isCount(today)) && card &&
                   (today == 0 || card->line() == DashboardTexts::ventesDuJour(today));
        },
        120000);
    const double signInBlockMs = watch.longestMs();
    BlameApplication::recording = false;
    if (!signedIn) {
        const auto describe = [](ProviderEntry *entry) {
            return !entry ? QStringLiteral("absent")
                          : QStringLiteral("loading %1, value %2, error %3")
                                .arg(entry->loading())
                                .arg(entry->value().toString(), entry->error());
        };
        BilanDuSoirModel *card = eveningCardNow();
        std::printf("the dashboard's figures never came: waiting %s; today %s; evening card %s\n",
                    qPrintable(describe(container->existing(ventesNonSyncProvider))),
                    qPrintable(describe(container->existing(posVentesCountProvider))),
                    card ? qPrintable(card->line()) : "absent");
        return 1;
    }
    QTest::qWait(kSettleMs);
    const long rssKb = residentKb();

    // The floor is taken between the checkouts, under the same load.
    const auto floorCommits = [&path] {
        return durableCommitMs(path + QStringLiteral(".floor"), BenchShort::size(15, 2), [](int i) {
            return QString::fromUtf8(QJsonDocument(historySale(i, QDateTime::currentDateTime()).toJson())
                                         .toJson(QJsonDocument::Compact));
        });
    };
    QList<double> floors{floorCommits()};
    QList<double> checkouts;
    QList<double> storedAt; // the milestones of each checkout
    QList<double> afterAt;
    QList<double> pushedAt;
    QList<double> blocks;
    QVariantMap lastSale;
    QElapsedTimer timer;
    auto *sync = container->notifier<PosSyncService>();
    ProviderEntry *waiting = container->existing(ventesNonSyncProvider);
    // The register opened as a cashier opens it: Caisse, then its tile.
    ui.tap(QStringLiteral("side_Caisse"));
    if (!ui.waitUntilStill(QStringLiteral("ouvrir_0"), 30000)) {
        std::printf("the register's list never showed\n");
        return 1;
    }
    ui.tap(QStringLiteral("ouvrir_0"));
    const QString produitCard = QStringLiteral("produit_") + produit.value(QStringLiteral("id")).toString();
    if (!ui.waitUntilStill(produitCard, 30000)) {
        std::printf("the register's products never showed\n");
        return 1;
    }
    QQuickItem *posScreen = ui.item(QStringLiteral("posScreen"));
    // Its checkout is made in the screen's last slice, after the products show.
    waitUntil([&] { return posScreen->findChild<PosCheckout *>() != nullptr; }, 30000);
    auto *checkout = posScreen->findChild<PosCheckout *>();
    QObject *sheet = posScreen->findChild<QObject *>(QStringLiteral("encaisserSheet"));
    QObject *whatsApp = posScreen->findChild<QObject *>(QStringLiteral("whatsAppRecuDialog"));
    QObject *receipt = posScreen->findChild<QObject *>(QStringLiteral("recuSheet"));
    auto *confirm = sheet ? sheet->findChild<QQuickItem *>(QStringLiteral("sheetPrimaryButton")) : nullptr;
    if (!checkout || !confirm || !whatsApp || !receipt) {
        std::printf("the register's checkout is not where it was\n");
        return 1;
    }
    const auto opened = [](QObject *popup) { return popup->property("opened").toBool(); };
    const auto closed = [](QObject *popup) { return !popup->property("visible").toBool(); };
    QVariantMap sold;
    QObject::connect(checkout, &PosCheckout::encaisse, [&](const QVariantMap &vente) {
        sold = vente;
        storedAt.append(timer.nsecsElapsed() / 1e6);
    });
    bool after = false;
    QObject::connect(checkout, &PosCheckout::apresVenteTermine, [&] {
        after = true;
        afterAt.append(timer.nsecsElapsed() / 1e6);
    });
    for (int i = 0; i < kProgramSales; ++i) {
        // Two beers on the selected order, then "Encaisser": the sheet rises.
        ui.tap(produitCard);
        ui.tap(produitCard);
        ui.tap(QStringLiteral("panierEncaisser"));
        if (!waitUntil([&] { return opened(sheet) && confirm->isEnabled(); }, 30000) || !still(confirm)) {
            std::printf("checkout %d: the checkout sheet never opened\n", i);
            return 1;
        }
        const QPoint centre =
            confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint();
        after = false;
        bool pushed = false;
        bool waitingRead = false;
        const auto onPushed = QObject::connect(sync, &PosSyncService::runFinished, [&] {
            pushed = true;
            pushedAt.append(timer.nsecsElapsed() / 1e6);
        });
        const auto onRead = QObject::connect(waiting, &ProviderEntry::settled, [&] { waitingRead = pushed; });
        const int expected = today + i + 1;
        watch.start();
        timer.start();
        BlameApplication::recording = true;
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre); // "Confirmer l'encaissement"
        const bool done = waitUntil(
            [&] {
                BilanDuSoirModel *card = eveningCardNow();
                return after && pushed && waitingRead && settledWith(waiting, isCount(0)) &&
                       settledWith(container->existing(posVentesCountProvider), isCount(expected)) && card &&
                       card->line() == DashboardTexts::ventesDuJour(expected);
            },
            60000);
        checkouts.append(timer.nsecsElapsed() / 1e6);
        // The watch stays on for the rest of what the click set going: the
        // sheet going down, the receipt's dialog coming up, and a little
        // longer for anything left queued (the products read again).
        waitUntil([&] { return closed(sheet) && opened(whatsApp); }, 30000);
        waitUntil([] { return false; }, 200);
        blocks.append(watch.longestMs());
        BlameApplication::recording = false;
        QObject::disconnect(onPushed);
        QObject::disconnect(onRead);
        if (!done) {
            std::printf("checkout %d: the push or the figures never came\n", i);
            return 1;
        }
        lastSale = sold;
        // The receipt offered, declined; its sheet put away.
        ui.tap(QStringLiteral("whatsAppIgnorer"));
        waitUntil([&] { return opened(receipt); }, 30000);
        QMetaObject::invokeMethod(receipt, "close");
        if (!waitUntil([&] { return closed(receipt) && closed(whatsApp); }, 30000)) {
            std::printf("checkout %d: the receipt's sheets never went away\n", i);
            return 1;
        }
        floors.append(floorCommits());
    }
    const double floorMs = median(floors);
    const double chainMs = unavoidableChainMs(path + QStringLiteral(".chain"), BenchShort::size(15, 2));

    // The customer asks for the receipt: the first document of the run.
    PosRecuModel recu;
    watch.start();
    timer.start();
    recu.charger(lastSale);
    if (!waitUntil([&] { return !recu.loading(); }, 60000) || !recu.pret()) {
        std::printf("the receipt was not built\n");
        return 1;
    }
    const double receiptMs = timer.nsecsElapsed() / 1e6;
    const double receiptBlockMs = watch.longestMs();

    std::printf("program %d %ld %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", stored, rssKb,
                signInBlockMs, floorMs, median(checkouts), median(blocks),
                *std::max_element(blocks.begin(), blocks.end()), receiptMs, receiptBlockMs, median(storedAt),
                median(afterAt), median(pushedAt), chainMs);
    std::fflush(stdout);
    AppClock::set({});
    return 0;
}

struct ProgramFigures {
    int stored = -1;
    double rssMiB = 0;
    double signInBlockMs = 0;
    double floorMs = 0;
    double checkoutMs = 0;
    double checkoutBlockMs = 0;
    double checkoutWorstBlockMs = 0;
    double receiptMs = 0;
    double receiptBlockMs = 0;
    double storedAtMs = 0;
    double afterAtMs = 0;
    double pushedAtMs = 0;
    double chainMs = 0;
};

std::optional<ProgramFigures> program(const QString &self, const QStringList &args) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, QStringList{QStringLiteral("--program")} + args);
    if (!child.waitForFinished(600000))
        return std::nullopt;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.value(0) != "program") {
            if (!line.trimmed().isEmpty())
                std::printf("  %s\n", line.constData());
            continue;
        }
        ProgramFigures p;
        p.stored = f.value(1).toInt();
        p.rssMiB = f.value(2).toDouble() / 1024;
        p.signInBlockMs = f.value(3).toDouble();
        p.floorMs = f.value(4).toDouble();
        p.checkoutMs = f.value(5).toDouble();
        p.checkoutBlockMs = f.value(6).toDouble();
        p.checkoutWorstBlockMs = f.value(7).toDouble();
        p.receiptMs = f.value(8).toDouble();
        p.receiptBlockMs = f.value(9).toDouble();
        p.storedAtMs = f.value(10).toDouble();
        p.afterAtMs = f.value(11).toDouble();
        p.pushedAtMs = f.value(12).toDouble();
        p.chainMs = f.value(13).toDouble();
        return p;
    }
    return std::nullopt;
}

// The program signed in with 0 and with 100 000 stored sales, `rounds` times
// each, the two alternating; the medians. False when a run failed.
bool measureProgram(TestServer &server, const QString &self, int rounds) {
    const QString email =
        QStringLiteral("bench-programme-%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch());
    const TestServer::Account account = server.registerAccount(email, kPassword);
    // A space: the dashboard shows its page with today's figures, not its welcome.
    server.call("POST", QStringLiteral("/vovad/espaces"), QJsonObject{{"nom", "Maquis Le Baobab"}},
                account.access);
    const QJsonObject produit = server
                                    .call("POST", "/vovad/pos/produits",
                                          {{"caisseId", kCaisse},
                                           {"nom", "Bière Castel"},
                                           {"categorie", "boisson"},
                                           {"prix", 1000},
                                           {"stock", 100000}},
                                          account.access)
                                    .body.toObject();
    const QString produitText = QString::fromUtf8(QJsonDocument(produit).toJson(QJsonDocument::Compact));
    QMap<int, QList<ProgramFigures>> runs;
    for (int round = 0; round < rounds; ++round) {
        for (const int stored : {0, kStored}) {
            QTemporaryDir device;
            const QString path = device.filePath(QStringLiteral("preferences.sqlite"));
            if (!prepareDevice(path, account.id, stored))
                return false;
            const std::optional<ProgramFigures> figures = program(
                self, {server.apiBase(), server.origin(), path, email, QString::number(stored), produitText});
            if (!figures) {
                std::printf("the program with %d sales did not finish\n", stored);
                return false;
            }
            runs[stored].append(*figures);
        }
    }
    const auto med = [&](int stored, double ProgramFigures::*field) {
        QList<double> values;
        for (const ProgramFigures &f : runs[stored])
            values.append(f.*field);
        return median(values);
    };
    const auto worst = [&](int stored, double ProgramFigures::*field) {
        double most = 0;
        for (const ProgramFigures &f : runs[stored])
            most = std::max(most, f.*field);
        return most;
    };
    std::printf("\nthe running program, medians of %d runs each (0 / 100 000 stored sales):\n", rounds);
    std::printf("resident memory after the sign-in: %.1f / %.1f MiB = %.2fx (goal <= 1.2x)\n",
                med(0, &ProgramFigures::rssMiB), med(kStored, &ProgramFigures::rssMiB),
                med(kStored, &ProgramFigures::rssMiB) / med(0, &ProgramFigures::rssMiB));
    std::printf("longest UI-thread block from the sign-in to the dashboard's figures: %.1f / %.1f ms "
                "(the screens being built)\n",
                med(0, &ProgramFigures::signInBlockMs), med(kStored, &ProgramFigures::signInBlockMs));
    for (const int stored : {0, kStored}) {
        const double checkout = med(stored, &ProgramFigures::checkoutMs);
        const double floor = med(stored, &ProgramFigures::floorMs);
        std::printf(
            "checkout with %d stored, \"Confirmer l'encaissement\" clicked to the push done and every figure "
            "counting the sale (median of %d): %.1f ms = %.1fx one durable commit (%.2f ms; goal <= 10x); "
            "longest UI-thread "
            "block %.1f ms (median), %.1f ms (worst) (goal <= 16 ms)\n",
            stored, kProgramSales * rounds, checkout, checkout / floor, floor,
            med(stored, &ProgramFigures::checkoutBlockMs),
            worst(stored, &ProgramFigures::checkoutWorstBlockMs));
        std::printf(
            "  on the way (medians): sale stored with its order emptied %.1f ms, stock lowered on the back "
            "end %.1f ms, push done %.1f ms\n",
            med(stored, &ProgramFigures::storedAtMs), med(stored, &ProgramFigures::afterAtMs),
            med(stored, &ProgramFigures::pushedAtMs));
        const double chain = med(stored, &ProgramFigures::chainMs);
        std::printf("  the steps a pushed sale cannot skip (its commit, its mark as attempted, its post to "
                    "finance, its mark as pushed), done straight with nothing else running: %.1f ms = %.1fx "
                    "one durable commit; the checkout takes %.1fx that\n",
                    chain, chain / floor, checkout / chain);
    }
    std::printf(
        "the run's first receipt (its faces registered at start-up), built off the UI thread: %.1f ms; "
        "longest UI-thread block %.1f ms (worst %.1f ms)\n",
        med(kStored, &ProgramFigures::receiptMs), med(kStored, &ProgramFigures::receiptBlockMs),
        worst(kStored, &ProgramFigures::receiptBlockMs));
    return true;
}

Vente thirtyLines() {
    Vente v;
    v.id = QStringLiteral("1765000012345");
    v.createdAt = QDateTime::currentDateTime();
    v.clientNom = QStringLiteral("Awa Koné");
    v.clientTel = QStringLiteral("0701020304");
    for (int i = 1; i <= 30; ++i) {
        v.lignes.append(LigneVente{QStringLiteral("Produit numéro %1 du menu").arg(i),
                                   CategorieProduit::nourriture,
                                   250.0 * i,
                                   1 + i % 3,
                                   {}});
        v.totalBrut += 250.0 * i * (1 + i % 3);
    }
    v.remise = Remise{true, 10, MotifRemise::fidelite, {}};
    v.total = v.totalBrut - v.remise->calculer(v.totalBrut);
    v.paiementsMixtes = {{ModePaiement::especes, 10000}, {ModePaiement::wave, v.total - 10000}};
    return v;
}
} // namespace

int main(int argc, char *argv[]) {
    BlameApplication app(argc, argv);
    BlameApplication::readThreshold();
    if (app.arguments().value(1) == QLatin1String("--program"))
        return runProgram(app.arguments().mid(2));
    if (app.arguments().value(1) == QLatin1String("--program-only")) {
        TestServer server;
        if (!server.start())
            return 1;
        return measureProgram(server, app.applicationFilePath(),
                              app.arguments().value(2, QStringLiteral("3")).toInt())
                   ? 0
                   : 1;
    }
    TestServer server;
    if (!server.start()) {
        std::printf("the local back end did not start\n");
        return 1;
    }
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("preferences.sqlite"));
    ApiConfig::setBaseUrl(server.apiBase());
    PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"),
                                              new SharedPreferencesPlugin(path));
    FakeSecureStorage::install();
    FakeConnectivity::install({QStringLiteral("wifi")});
    const TestServer::Account account = server.registerAccount(QStringLiteral("bench-checkout@zelka.test"));
    ProviderContainer container;
    ProviderContainer::setCurrent(&container);
    installShellServices(&container);
    await(Session::begin(account.access, account.refresh, account.id));
    await(Preferences::instance().setBool(QStringLiteral("pos_sync_historique_migre"), true));
    await(saveCaisses({defaultCaisse(QDateTime::currentDateTime())}));
    await(ajouterVente(kCaisse, storedSale(-1))); // the list's key exists before the fill
    if (!fill(path, Preferences::instance().storageKey(QStringLiteral("pos_ventes_") + kCaisse)))
        return 1;
    const QJsonObject produit = server
                                    .call("POST", "/vovad/pos/produits",
                                          {{"caisseId", kCaisse},
                                           {"nom", "Bière Castel"},
                                           {"categorie", "boisson"},
                                           {"prix", 1000},
                                           {"stock", 100000}},
                                          account.access)
                                    .body.toObject();

    const double floorMs =
        durableCommitMs(data.filePath(QStringLiteral("floor.sqlite")), kSamples * 3, [](int i) {
            return QString::fromUtf8(QJsonDocument(storedSale(i).toJson()).toJson(QJsonDocument::Compact));
        });
    QList<double> toStored;
    QList<double> toDone;
    QElapsedTimer timer;
    // The register is open with a few orders, as at a bar; each sample sells
    // a new one.
    PosSessions *registry = PosSessions::instance();
    PosSession *session = registry->ouvrir(defaultCaisse(QDateTime::currentDateTime()), std::nullopt);
    for (int i = 0; i < 5; ++i)
        session->tickets.append(PosTicket::fromJson(QJsonObject::fromVariantMap(order(produit, 100 + i))));
    for (int i = 0; i < kSamples; ++i) {
        session->tickets.append(PosTicket::fromJson(QJsonObject::fromVariantMap(order(produit, i))));
        const PosTicket &open = session->tickets.last();
        registry->changed();
        registry->flush();
        PosCheckout checkout;
        checkout.ouvrir(QVariantMap{{"id", kCaisse}}, {}, open.toJson().toVariantMap(),
                        QString::number(open.uid()));
        double storedMs = 0;
        QObject::connect(&checkout, &PosCheckout::encaisse, [&] { storedMs = timer.nsecsElapsed() / 1e6; });
        timer.start();
        await(checkout.confirmation(), 60000);
        toDone.append(timer.nsecsElapsed() / 1e6);
        toStored.append(storedMs);
    }
    const double checkoutMs = median(toStored);
    std::printf("one durable single-row SQLite commit (median of %d): %.3f ms\n", kSamples * 3, floorMs);
    std::printf("checkout with %d stored sales, confirmation to sale stored with its order emptied and "
                "handed back (median of %d): "
                "%.3f ms = %.1fx the commit (goal <= 10x)\n",
                kStored, kSamples, checkoutMs, checkoutMs / floorMs);
    std::printf("  with the steps after it (customer, stock on the back end, push started): %.3f ms\n",
                median(toDone));

    for (const int lines : {30, 1}) {
        Vente recu = thirtyLines();
        recu.lignes = recu.lignes.mid(0, lines);
        QList<double> pdfs;
        qsizetype bytes = 0;
        for (int i = 0; i < BenchShort::size(31, 2); ++i) {
            timer.start();
            bytes = PosRecuGenerator::generate(recu).size();
            if (bytes == 0) {
                std::printf("the receipt came out empty\n");
                return 1;
            }
            if (i > 0) // the first one also loads the fonts
                pdfs.append(timer.nsecsElapsed() / 1e6);
        }
        std::printf(
            "80 mm receipt PDF of a %d-line sale (median of 30): %.2f ms, worst %.2f ms%s, %lld bytes\n",
            lines, median(pdfs), *std::max_element(pdfs.begin(), pdfs.end()),
            lines == 30 ? " (goal <= 20 ms)" : "", qint64(bytes));
    }
    ProviderContainer::setCurrent(nullptr);

    const int rounds = app.arguments().value(1, QString::number(BenchShort::size(3, 1))).toInt();
    return measureProgram(server, app.applicationFilePath(), rounds) ? 0 : 1;
}
