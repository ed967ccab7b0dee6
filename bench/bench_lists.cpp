// The long lists of a venue's year, each opened through its real control in
// the running program signed in as the owner, on a device holding 100 000
// sales in its register (2 000 of them today), 2 000 prospects and 2 000
// quotes: the day's history ("Historique" of the register, from Caisse),
// the pipeline ("Processus commerciaux") and the quotes ("Devis & contrats")
// from the side bar. Each is timed from the click to its list shown with
// its rows and a frame drawn, with the longest UI-thread block meanwhile,
// against a floor measured in the same run: the same records read through
// the same store and decoded the same way, shown by a bare ListView of one
// text per record, until its first frame.
// Beside them the register's selling screen, the one a cashier opens most,
// opened by a tap on its tile in Caisse over the same device, with 60
// products on the local back end beside its first four: timed until its grid shows them and a
// frame is drawn, against a bare page pushed on the app's own stack that
// shows the same products, read through the same catalogue, one text each.
// The longest block counts the second after the screen showed as well: a
// screen made a slice at a time may still be making its later parts.
//   QT_QPA_PLATFORM=offscreen build/bin/bench_lists [rounds] [history|pipeline|quotes|selling]
// Pinned (taskset -c 0,1), the local back end runs on the other processors.
// ZELKA_BENCH_BLAME=<ms> names the UI thread's long events.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "await.h"
#include "bench_short.h"
#include "core/api/api_config.h"
#include "core/navigation/navigator.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "durable_floor.h"
#include "fake_plugins.h"
#include "features/crm/data/prospect_store.h"
#include "features/devis/data/devis_store.h"
#include "features/pos/data/pos_catalogue.h"
#include "features/pos/data/pos_storage.h"
#include "longest_block.h"
#include "plugins/shared_preferences_plugin.h"
#include "screen_bench.h"
#include "screen_driver.h"
#include "test_server.h"

namespace {
const int kStoredSales = BenchShort::size(100000, 3000);
const int kToday = BenchShort::size(2000, 200);
const int kProspects = BenchShort::size(2000, 200);
const int kDevis = BenchShort::size(2000, 200);
constexpr int kProduits = 60;
const QString kCaisse = QStringLiteral("default");
const QString kPassword = QStringLiteral("motdepasse1");

Vente sale(int n, const QDateTime &at) {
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

Prospect prospect(int n, const QDateTime &now) {
    Prospect p = Prospect::nouveau(now.addSecs(-qint64(n) * 3600));
    p.id = QString::number(now.addSecs(-qint64(n) * 3600).toMSecsSinceEpoch() * 1000 + n);
    p.nom = QStringLiteral("Client %1 Koné").arg(n);
    p.telephone = QStringLiteral("07%1").arg(n, 8, 10, QLatin1Char('0'));
    p.nomEvenement = QStringLiteral("Mariage %1").arg(n);
    p.budgetEstime = 500000 + n * 1000;
    p.etape = EtapePipeline(n % 6);
    if (n % 9 == 0)
        p.relanceLe = now.addDays(-1);
    return p;
}

Devis devis(int n, const QDateTime &now) {
    Devis d = Devis::nouveau(now.addSecs(-qint64(n) * 3600));
    d.id = QString::number(now.addSecs(-qint64(n) * 3600).toMSecsSinceEpoch() * 1000 + n);
    d.reference = QStringLiteral("DEV-%1").arg(n);
    d.clientNom = QStringLiteral("Client %1 Koné").arg(n);
    d.clientTel = QStringLiteral("07%1").arg(n, 8, 10, QLatin1Char('0'));
    d.nomEvenement = QStringLiteral("Mariage %1").arg(n);
    d.dateDebut = now.addDays(30 + n % 200);
    d.dateFin = d.dateDebut->addSecs(8 * 3600);
    d.lignes = {LigneDevis{QStringLiteral("Location de la salle"), 1, 500000},
                LigneDevis{QStringLiteral("Traiteur"), 100, 7500}};
    d.statut = DevisStatut(n % 4);
    return d;
}

// A bar's register: drinks, dishes, a few tickets and services, some with a
// low stock or none left, as the local back end's bulk import takes them.
QJsonArray produits() {
    static const char *const categories[] = {"boisson", "nourriture", "ticket", "service", "autre"};
    static const char *const noms[] = {"Bière Castel", "Poulet braisé", "Entrée VIP", "Chicha", "Glaçons"};
    QJsonArray rows;
    for (int i = 0; i < kProduits; ++i) {
        const int kind = i % 5;
        QJsonObject row{{"nom", QStringLiteral("%1 %2").arg(QString::fromUtf8(noms[kind])).arg(i)},
                        {"categorie", QString::fromLatin1(categories[kind])},
                        {"prix", 500 + 250 * (i % 17)}};
        if (i % 4 == 0)
            row.insert(QStringLiteral("stock"), i % 8 == 0 ? 0 : 5 + i % 3);
        else if (i % 4 == 1)
            row.insert(QStringLiteral("stock"), 100);
        rows.append(row);
    }
    return rows;
}

// Rows written straight into the device's store, in one transaction.
bool insertRows(const QString &path, const QString &list, const QList<std::pair<QString, QJsonObject>> &rows,
                const std::function<QString(int)> &at) {
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        ok = ok && query.exec(QStringLiteral("BEGIN IMMEDIATE"));
        query.prepare(
            QStringLiteral("INSERT INTO records (list, seq, id, value, at) VALUES (?, ?, ?, ?, ?)"));
        for (int i = 0; ok && i < rows.size(); ++i) {
            query.addBindValue(list);
            query.addBindValue(i + 1);
            query.addBindValue(rows.at(i).first);
            query.addBindValue(
                QString::fromUtf8(QJsonDocument(rows.at(i).second).toJson(QJsonDocument::Compact)));
            query.addBindValue(at ? QVariant(at(i)) : QVariant(QMetaType::fromType<QString>()));
            ok = query.exec();
        }
        ok = ok && query.exec(QStringLiteral("COMMIT"));
        if (!ok)
            std::printf("filling %s failed: %s\n", qPrintable(list), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return ok;
}

// The device of an account with a year behind it: its register with
// 100 000 sales (the last 2 000 today), its prospects and its quotes.
bool prepareDevice(const QString &path, const QString &account) {
    PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"),
                                              new SharedPreferencesPlugin(path));
    Preferences::instance().setAccount(account);
    await(Preferences::instance().setBool(QStringLiteral("pos_sync_historique_migre"), true));
    await(saveCaisses({defaultCaisse(QDateTime::currentDateTime().addYears(-1))}));
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime morning(now.date(), QTime(0, 30));
    const qint64 todaySpan = std::max<qint64>(kToday, morning.secsTo(now));
    const QDateTime yesterdayEvening(now.date().addDays(-1), QTime(23, 55));
    const int older = kStoredSales - kToday;
    QList<std::pair<QString, QJsonObject>> sales;
    QStringList moments;
    for (int i = 0; i < kStoredSales; ++i) {
        const QDateTime at = i < older ? yesterdayEvening.addSecs(-qint64(older - 1 - i) * 300)
                                       : morning.addSecs(qint64(i - older) * todaySpan / kToday);
        const Vente v = sale(i, at);
        sales.append({v.id, v.toJson()});
        moments.append(posMomentText(at));
    }
    QList<std::pair<QString, QJsonObject>> prospects;
    for (int i = 0; i < kProspects; ++i) {
        const Prospect p = prospect(i, now);
        prospects.append({p.id, p.toJson()});
    }
    QList<std::pair<QString, QJsonObject>> quotes;
    for (int i = 0; i < kDevis; ++i) {
        const Devis d = devis(i, now);
        quotes.append({d.id, d.toJson()});
    }
    const Preferences &prefs = Preferences::instance();
    const bool ok = insertRows(path, prefs.storageKey(QStringLiteral("pos_ventes_") + kCaisse), sales,
                               [&](int i) { return moments.at(i); }) &&
                    insertRows(path, prefs.storageKey(ProspectStore::kKey), prospects, {}) &&
                    insertRows(path, prefs.storageKey(DevisStore::kDevisKey), quotes, {});
    Preferences::instance().setAccount(QString());
    PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"), nullptr);
    return ok;
}

bool anyShownStartingWith(QQuickItem *from, const QString &prefix) {
    if (from->objectName().startsWith(prefix) && from->isVisible() && from->height() > 0)
        return true;
    for (QQuickItem *child : from->childItems())
        if (child->isVisible() && anyShownStartingWith(child, prefix))
            return true;
    return false;
}

// One of the screens: how it is opened and closed, and when its list is shown.
struct Screen {
    QString name;
    QString entry;  // the control clicked
    QString screen; // the screen's objectName
    // Its list shown with its rows, looked at in the screen's own items.
    std::function<bool(QQuickItem *screen)> listShown;
    // The floor: the same records read through the same store, one text each.
    std::function<QVariantList()> records;
    std::function<void()> forget; // what a first opening does not find kept
    // A floor of its own, when a bare list laid over the window is not it.
    std::function<double()> floor;
    QList<double> floors;
    QList<double> opens;
    QList<double> blocks;
};

double floorOnce(QQuickView *view, FrameCounter &frames, QQmlComponent &bareList, Screen &screen) {
    if (screen.floor)
        return screen.floor();
    QElapsedTimer timer;
    timer.start();
    const QVariantList texts = screen.records();
    auto *list = qobject_cast<QQuickItem *>(
        bareList.createWithInitialProperties({{QStringLiteral("records"), texts}}));
    list->setParentItem(view->contentItem());
    frames.waitForNextFrame();
    const double ms = timer.nsecsElapsed() / 1e6;
    delete list;
    frames.waitForNextFrame();
    return ms;
}

// The screen's entry clicked; until its list is shown and a frame drawn.
std::optional<std::pair<double, double>> openOnce(QQuickView *view, ScreenDriver &ui, FrameCounter &frames,
                                                  Screen &screen) {
    screen.forget();
    QQuickItem *entry = ui.item(screen.entry);
    if (!entry) {
        std::printf("%s: no %s to click\n", qPrintable(screen.name), qPrintable(screen.entry));
        return std::nullopt;
    }
    // Clicked as a user would, once it shows: a page coming back shows
    // none of its controls until its stack has stopped moving pages, and
    // the stack keeps every press for itself until then.
    QQuickItem *stack = ui.item(QStringLiteral("navigator"));
    if (!waitUntil([&] { return shown(entry) && !(stack && stack->property("busy").toBool()); }, 30000)) {
        std::printf("%s: %s never showed\n", qPrintable(screen.name), qPrintable(screen.entry));
        return std::nullopt;
    }
    const QPoint centre = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint();
    frames.waitForNextFrame();
    UiBlockWatch watch;
    QElapsedTimer timer;
    QElapsedTimer sinceLookup;
    QPointer<QQuickItem> found;
    watch.start();
    BlameApplication::recording = true;
    timer.start();
    sinceLookup.start();
    QTest::mouseClick(view, Qt::LeftButton, {}, centre);
    const bool done = waitUntil(
        [&] {
            // The whole window is walked at most every 10 ms until the
            // screen is there: a walk holds the UI thread it times.
            if (!found && sinceLookup.elapsed() >= 10) {
                found = findIn(view->contentItem(), screen.screen);
                sinceLookup.restart();
            }
            return found && shown(found) && screen.listShown(found);
        },
        120000);
    if (!done) {
        BlameApplication::recording = false;
        std::printf("%s: its list never showed (%s)\n", qPrintable(screen.name),
                    found ? "its screen did" : "nor did its screen");
        if (const QPointer<QQuickItem> grid = found ? findIn(found, QStringLiteral("posGrille")) : nullptr)
            std::printf("its grid: %d products\n", grid->property("count").toInt());
        return std::nullopt;
    }
    frames.waitForNextFrame();
    const double ms = timer.nsecsElapsed() / 1e6;
    waitUntil([] { return false; }, 1000); // what the screen still makes once shown
    const double block = watch.longestMs();
    BlameApplication::recording = false;
    return std::pair{ms, block};
}
} // namespace

int main(int argc, char *argv[]) {
    BlameApplication app(argc, argv);
    BlameApplication::readThreshold();
    const int rounds = app.arguments().value(1, QString::number(BenchShort::size(5, 1))).toInt();
    TestServer server;
    if (!startElsewhere([&] { return server.start(); })) {
        std::printf("the local back end did not start\n");
        return 1;
    }
    const QString email =
        QStringLiteral("bench-lists-%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch());
    const TestServer::Account account = server.registerAccount(email, kPassword);
    const TestServer::Answer imported =
        server.call("POST", QStringLiteral("/vovad/pos/produits/bulk-import"),
                    {{"caisseId", kCaisse}, {"produits", produits()}}, account.access);
    if (imported.status != 200 || imported.body.toObject().value("imported").toInt() != kProduits) {
        std::printf("the register's products were not imported (%d)\n", imported.status);
        return 1;
    }
    QTemporaryDir device;
    const QString path = device.filePath(QStringLiteral("preferences.sqlite"));
    if (!prepareDevice(path, account.id))
        return 1;

    ApiConfig::setBaseUrl(server.apiBase());
    MarketplaceConfig::setBaseUrl(server.origin());
    PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"),
                                              new SharedPreferencesPlugin(path));
    FakeSecureStorage::install();
    FakeConnectivity::install({QStringLiteral("wifi")});
    QString error;
    std::unique_ptr<QQuickView> view = ScreenDriver::startApp(QSize(1280, 800), &error);
    if (!view) {
        std::printf("the app did not start: %s\n", qPrintable(error));
        return 1;
    }
    ScreenDriver ui(view.get());
    FrameCounter frames(view.get());
    if (!ui.signIn(email, kPassword) || !ui.waitUntilStill(QStringLiteral("side_Caisse"), 30000)) {
        std::printf("the sign-in did not end on the main screen with its side bar\n");
        return 1;
    }
    // To the register's list, where its history is opened from.
    ui.tap(QStringLiteral("side_Caisse"));
    if (!ui.waitUntilStill(QStringLiteral("historique_0"), 30000)) {
        std::printf("the register's list never showed\n");
        return 1;
    }
    waitUntil([] { return false; }, 2000); // the screens' own loads done

    QQmlComponent bareList(view->engine());
    bareList.setData("import QtQuick\n"
                     "ListView {\n"
                     "    property var records\n"
                     "    width: 1280; height: 800; z: 100\n"
                     "    model: records\n"
                     "    delegate: Text { required property var modelData; text: modelData }\n"
                     "}\n",
                     QUrl(QStringLiteral("bare_list.qml")));
    if (!bareList.isReady()) {
        std::printf("the bare list does not build: %s\n", qPrintable(bareList.errorString()));
        return 1;
    }

    // The register's floor: a bare page on the app's stack, pushed the way
    // a screen is, a grid of one text per product.
    const QString barePage = device.filePath(QStringLiteral("BarePage.qml"));
    {
        QFile file(barePage);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write("import QtQuick\n"
                       "Rectangle {\n"
                       "    objectName: \"barePage\"\n"
                       "    property var records\n"
                       "    color: \"white\"\n"
                       "    GridView {\n"
                       "        objectName: \"bareGrid\"\n"
                       "        anchors.fill: parent\n"
                       "        cellWidth: 150; cellHeight: 200\n"
                       "        model: parent.records\n"
                       "        delegate: Text { required property var modelData; text: modelData }\n"
                       "    }\n"
                       "}\n") < 0) {
            std::printf("the bare page cannot be written\n");
            return 1;
        }
    }

    ProviderContainer *container = ProviderContainer::current();
    const QString owner = account.id;
    QList<Screen> screens;
    screens.append(
        Screen{QStringLiteral("the day's history of the register (2 000 sales today among 100 000)"),
               QStringLiteral("historique_0"),
               QStringLiteral("posHistoriqueScreen"),
               [](QQuickItem *screen) {
                   const QPointer<QQuickItem> list = findIn(screen, QStringLiteral("historiqueVentes"));
                   return list && shown(list) && list->property("count").toInt() == kToday &&
                          anyShownStartingWith(list, QStringLiteral("vente_"));
               },
               [] {
                   QVariantList texts;
                   for (const Vente &v : await(loadVentesCaisseDuJour(kCaisse, QDate::currentDate()), 60000))
                       texts.append(v.id + QLatin1Char(' ') + QString::number(v.total));
                   return texts;
               },
               [] {},
               {},
               {},
               {}});
    screens.append(Screen{QStringLiteral("the pipeline (2 000 prospects)"),
                          QStringLiteral("hub_Processus commerciaux"),
                          QStringLiteral("pipelineScreen"),
                          [](QQuickItem *screen) {
                              QObject *model = screen->findChild<QObject *>(QStringLiteral("pipelineModel"));
                              return model && model->property("count").toInt() == kProspects &&
                                     anyShownStartingWith(screen, QStringLiteral("prospectCard_"));
                          },
                          [owner] {
                              QVariantList texts;
                              for (const Prospect &p : await(ProspectStore::load(owner), 60000))
                                  texts.append(p.nom);
                              return texts;
                          },
                          [container] { container->invalidate(prospectsProvider); },
                          {},
                          {},
                          {}});
    screens.append(Screen{QStringLiteral("the quotes (2 000)"),
                          QStringLiteral("hub_Devis & contrats"),
                          QStringLiteral("devisListScreen"),
                          [](QQuickItem *screen) {
                              const QPointer<QQuickItem> list = findIn(screen, QStringLiteral("devisList"));
                              return list && shown(list) && list->property("count").toInt() == kDevis &&
                                     anyShownStartingWith(list, QStringLiteral("devisCard_"));
                          },
                          [owner] {
                              QVariantList texts;
                              for (const Devis &d : await(DevisStore::loadDevis(owner), 60000))
                                  texts.append(d.clientNom);
                              return texts;
                          },
                          [container] { container->invalidate(devisProvider); },
                          {},
                          {},
                          {}});

    const auto registerFloor = [&] {
        QElapsedTimer timer;
        timer.start();
        QVariantList texts;
        for (const Produit &p : await(loadProduitsCaisse(kCaisse), 60000))
            texts.append(p.nom + QLatin1Char(' ') + QString::number(p.prix));
        emit Navigator::instance()->pushRequested(QUrl::fromLocalFile(barePage).toString(),
                                                  {{QStringLiteral("records"), texts}});
        QPointer<QQuickItem> grid;
        waitUntil(
            [&] {
                if (!grid)
                    grid = findIn(view->contentItem(), QStringLiteral("bareGrid"));
                return grid && shown(grid) && grid->property("count").toInt() == texts.size();
            },
            60000);
        frames.waitForNextFrame();
        const double ms = timer.nsecsElapsed() / 1e6;
        Navigator::instance()->pop();
        ui.waitUntilStill(QStringLiteral("historique_0"), 30000);
        frames.waitForNextFrame();
        return ms;
    };
    // The products imported and the register's first ones, made on the device.
    const int catalogue = int(await(loadProduitsCaisse(kCaisse), 60000).size());
    screens.append(Screen{QStringLiteral("the register's selling screen (%1 products)").arg(catalogue),
                          QStringLiteral("ouvrir_0"),
                          QStringLiteral("posScreen"),
                          [catalogue](QQuickItem *screen) {
                              const QPointer<QQuickItem> grid = findIn(screen, QStringLiteral("posGrille"));
                              return grid && shown(grid) && grid->property("count").toInt() == catalogue &&
                                     anyShownStartingWith(grid, QStringLiteral("produit_"));
                          },
                          {},
                          // Read from the back end again, as at the run's first opening.
                          [container] { container->invalidate(produitsCaisseProvider, kCaisse); },
                          registerFloor,
                          {},
                          {},
                          {}});

    // A second argument keeps the screens whose name holds it ("pipeline").
    const QString only = app.arguments().value(2);
    screens.removeIf([&](const Screen &screen) { return !screen.name.contains(only); });
    for (int round = 0; round < rounds; ++round) {
        for (Screen &screen : screens) {
            screen.floors.append(floorOnce(view.get(), frames, bareList, screen));
            const auto opened = openOnce(view.get(), ui, frames, screen);
            if (!opened)
                return 1;
            screen.opens.append(opened->first);
            screen.blocks.append(opened->second);
            // Back where the next one is opened from.
            if (screen.screen == QLatin1String("posHistoriqueScreen") ||
                screen.screen == QLatin1String("posScreen"))
                Navigator::instance()->pop();
            else
                ui.tap(QStringLiteral("side_Caisse"));
            if (!ui.waitUntilStill(QStringLiteral("historique_0"), 30000)) {
                std::printf("the register's list never came back\n");
                return 1;
            }
            frames.waitForNextFrame();
        }
    }
    std::printf("platform %s, medians of %d openings each:\n", qPrintable(QGuiApplication::platformName()),
                rounds);
    for (const Screen &screen : screens) {
        const double floorMs = median(screen.floors);
        const double openMs = median(screen.opens);
        std::printf(
            "%s: %.1f ms = %.2fx the floor (%.1f ms: %s); longest UI-thread block %.1f ms median, %.1f "
            "ms worst (goal <= 100 ms)\n",
            qPrintable(screen.name), openMs, openMs / floorMs, floorMs,
            screen.floor ? "the same products read through the same catalogue, a bare page of a grid"
                         : "the same records read through the same store, a bare ListView; goal <= 2x",
            median(screen.blocks), *std::max_element(screen.blocks.begin(), screen.blocks.end()));
    }
    return 0;
}
