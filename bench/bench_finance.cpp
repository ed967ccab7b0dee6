// The finance screen opened over a busy venue's month, 3 000 transactions
// on the local back end, in the running program signed in as the owner:
// from the click on "Finance" in the side bar to the screen's first frame,
// and to the screen settled (the month's figures, the year's chart and the
// list shown, a frame drawn with them), with the longest UI-thread block
// meanwhile. Measured in the same run against a floor: the same month read
// through the app's client and decoded as the screen's provider decodes it,
// shown by a bare ListView of one text per record, until its first frame.
//   QT_QPA_PLATFORM=offscreen build/bin/bench_finance [rounds]
// (or under Xvfb with QT_QPA_PLATFORM=xcb). Pinned (taskset -c 0,1), the
// local back end runs on the other processors, as a remote one would.
// ZELKA_BENCH_BLAME=<ms> names the UI thread's events of that length or
// more during the openings.
#include <QJsonArray>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "await.h"
#include "bench_short.h"
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "durable_floor.h"
#include "fake_plugins.h"
#include "features/finance/data/finance_data.h"
#include "longest_block.h"
#include "plugins/shared_preferences_plugin.h"
#include "screen_bench.h"
#include "screen_driver.h"
#include "test_server.h"

namespace {
const int kTransactions = BenchShort::size(3000, 60);
const QString kPassword = QStringLiteral("motdepasse1");

// The month's transactions, as a busy venue's ledger holds them once every
// sale reaches it: mostly sales, some payments of bookings, a few expenses,
// spread over the month's days so far.
void fillMonth(TestServer &server, const QString &token, const QDate &today) {
    const int days = today.day();
    for (int i = 0; i < kTransactions; ++i) {
        const QDate day(today.year(), today.month(), 1 + i % days);
        const QDateTime at(day, QTime(8 + (i / days) % 14, (i * 7) % 60));
        const bool sortie = i % 10 == 0;
        const bool vente = !sortie && i % 5 != 0;
        QJsonObject body{{"type", sortie ? "SORTIE" : "ENTREE"},
                         {"montant", 1500.0 + (i % 40) * 500},
                         {"libelle", sortie  ? QStringLiteral("Achat boissons %1").arg(i)
                                     : vente ? QStringLiteral("Vente POS · Awa %1").arg(i)
                                             : QStringLiteral("Acompte mariage %1").arg(i)},
                         {"categorie", sortie  ? "depense"
                                       : vente ? "vente_pos"
                                               : "acompte"},
                         {"modePaiement", i % 3 == 0 ? "wave" : "especes"},
                         {"datePaiement", at.toUTC().toString(Qt::ISODateWithMs)}};
        if (vente)
            body.insert("reference", QStringLiteral("vente-%1").arg(i));
        const TestServer::Answer answer = server.call("POST", "/vovad/finance/transactions", body, token);
        if (answer.status != 201 && answer.status != 200) {
            std::printf("recording transaction %d failed: %d\n", i, answer.status);
            return;
        }
    }
}

struct Opening {
    double firstFrameMs = 0;
    double listMs = 0;    // the list of transactions shown
    double figuresMs = 0; // the month's figures and the year's chart shown
    double settledMs = 0;
    double blockMs = 0;
};

// The floor: the month read through the app's client, decoded as the
// screen's provider does, shown by a bare list until its first frame.
double floorOnce(QQuickView *view, FrameCounter &frames, QQmlComponent &bareList, const QDate &month) {
    QElapsedTimer timer;
    timer.start();
    ApiClient *api = ProviderContainer::current()->notifier<ApiClient>();
    QueryParams query;
    query.insert(QStringLiteral("mois"), QString::number(month.month()));
    query.insert(QStringLiteral("annee"), QString::number(month.year()));
    const QJsonValue answer = await(api->get(QStringLiteral("/vovad/finance/transactions"), query), 60000);
    QVariantList records;
    for (const QJsonValue &element : answer.toArray())
        if (element.isObject())
            records.append(element.toObject().toVariantMap());
    auto *list = qobject_cast<QQuickItem *>(
        bareList.createWithInitialProperties({{QStringLiteral("records"), records}}));
    list->setParentItem(view->contentItem());
    frames.waitForNextFrame();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (list->property("count").toInt() != kTransactions)
        std::printf("the bare list holds %d records\n", list->property("count").toInt());
    delete list;
    frames.waitForNextFrame();
    return ms;
}

// What the opening waits for, found once in the screen's own items: the
// polls walk no more than the list's rows, or they would hold the UI
// thread they time.
struct FinanceItems {
    QPointer<QQuickItem> screen;
    QPointer<QQuickItem> list;
    QPointer<QQuickItem> chart;
    QPointer<QQuickItem> figure;

    void find(QQuickItem *hubPane) {
        if (!screen)
            screen = findIn(hubPane, QStringLiteral("financeScreen"));
        if (!screen)
            return;
        for (auto [item, name] : {std::pair{&list, "financeList"}, std::pair{&chart, "annualChart"},
                                  std::pair{&figure, "statAmount"}})
            if (!*item)
                *item = findIn(screen, QString::fromLatin1(name));
    }
    bool listShown() const {
        if (!list || list->property("count").toInt() != kTransactions)
            return false;
        const auto *content = list->property("contentItem").value<QQuickItem *>();
        for (const QQuickItem *row : content ? content->childItems() : QList<QQuickItem *>())
            if (row->objectName() == u"transactionTile" && shown(row))
                return true;
        return false;
    }
    bool figuresShown() const { return shown(chart) && shown(figure); }
};

// One opening through the side bar's "Finance", then back to the dashboard.
std::optional<Opening> openOnce(QQuickView *view, ScreenDriver &ui, FrameCounter &frames,
                                const QDate &month) {
    ProviderContainer *container = ProviderContainer::current();
    // A first opening: nothing of the month is kept from the last one.
    for (const ProviderDef *def : {&financeSummaryProvider, &financeTransactionsProvider})
        container->invalidate(*def, Finance::monthArg(month.year(), month.month()));
    container->invalidate(annualSummaryProvider, month.year());
    frames.waitForNextFrame();

    Opening opening;
    UiBlockWatch watch;
    QElapsedTimer timer;
    FinanceItems items;
    QQuickItem *hubPane = ui.item(QStringLiteral("hubPane"));
    QQuickItem *entry = ui.item(QStringLiteral("hub_Finance"));
    const QPoint centre = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint();
    int framesBefore = 0;
    watch.start();
    BlameApplication::recording = true;
    timer.start();
    framesBefore = frames.frames();
    QTest::mouseClick(view, Qt::LeftButton, {}, centre);
    const bool done = waitUntil(
        [&] {
            items.find(hubPane);
            if (opening.firstFrameMs == 0 && items.screen && frames.frames() > framesBefore) {
                // The first frame drawn since the screen was there.
                framesBefore = frames.frames();
                opening.firstFrameMs = timer.nsecsElapsed() / 1e6;
            }
            if (opening.firstFrameMs > 0 && opening.listMs == 0 && items.listShown())
                opening.listMs = timer.nsecsElapsed() / 1e6;
            if (opening.firstFrameMs > 0 && opening.figuresMs == 0 && items.figuresShown())
                opening.figuresMs = timer.nsecsElapsed() / 1e6;
            return opening.listMs > 0 && opening.figuresMs > 0;
        },
        120000);
    if (!done) {
        BlameApplication::recording = false;
        std::printf("the finance screen never settled\n");
        return std::nullopt;
    }
    frames.waitForNextFrame();
    opening.settledMs = timer.nsecsElapsed() / 1e6;
    opening.blockMs = watch.longestMs();
    BlameApplication::recording = false;

    ui.tap(QStringLiteral("side_Accueil"));
    if (!waitUntil([&] { return !items.screen || !shown(items.screen); }, 30000)) {
        std::printf("the finance screen never closed\n");
        return std::nullopt;
    }
    frames.waitForNextFrame();
    return opening;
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
        QStringLiteral("bench-finance-%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch());
    const TestServer::Account account = server.registerAccount(email, kPassword);
    const QDate today = QDate::currentDate();
    QElapsedTimer timer;
    timer.start();
    fillMonth(server, account.access, today);
    std::printf("%d transactions recorded this month on the local back end in %.1f s\n", kTransactions,
                timer.nsecsElapsed() / 1e9);

    QTemporaryDir device;
    ApiConfig::setBaseUrl(server.apiBase());
    MarketplaceConfig::setBaseUrl(server.origin());
    PluginRegistry::instance().registerPlugin(
        QStringLiteral("shared_preferences"),
        new SharedPreferencesPlugin(device.filePath(QStringLiteral("preferences.sqlite"))));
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
    if (!ui.signIn(email, kPassword) || !ui.waitUntilStill(QStringLiteral("hub_Finance"), 30000)) {
        std::printf("the sign-in did not end on the main screen with its side bar\n");
        return 1;
    }
    // The dashboard's own loads done.
    waitUntil([] { return false; }, 2000);

    QQmlComponent bareList(view->engine());
    bareList.setData("import QtQuick\n"
                     "ListView {\n"
                     "    property var records\n"
                     "    width: 1280; height: 800; z: 100\n"
                     "    model: records\n"
                     "    delegate: Text { required property var modelData; text: modelData.libelle }\n"
                     "}\n",
                     QUrl(QStringLiteral("bare_list.qml")));
    if (!bareList.isReady()) {
        std::printf("the bare list does not build: %s\n", qPrintable(bareList.errorString()));
        return 1;
    }

    QList<double> floors;
    QList<double> firstFrames;
    QList<double> settles;
    QList<double> lists;
    QList<double> figures;
    QList<double> blocks;
    Opening first;
    for (int round = 0; round < rounds; ++round) {
        floors.append(floorOnce(view.get(), frames, bareList, today));
        const std::optional<Opening> opening = openOnce(view.get(), ui, frames, today);
        if (!opening)
            return 1;
        if (round == 0)
            first = *opening;
        firstFrames.append(opening->firstFrameMs);
        settles.append(opening->settledMs);
        lists.append(opening->listMs);
        figures.append(opening->figuresMs);
        blocks.append(opening->blockMs);
    }
    const double floorMs = median(floors);
    const double settledMs = median(settles);
    std::printf(
        "platform %s, %d rounds (the first one: first frame %.0f ms, settled %.0f ms, block %.0f ms)\n",
        qPrintable(QGuiApplication::platformName()), rounds, first.firstFrameMs, first.settledMs,
        first.blockMs);
    std::printf("floor: the month's %d transactions read and decoded as the screen's provider does, shown by "
                "a bare ListView: %.1f ms (median)\n",
                kTransactions, floorMs);
    std::printf(
        "Finance opened from the side bar over %d transactions: first frame %.1f ms, settled (figures, "
        "chart, list shown) %.1f ms = %.2fx the floor (goal <= 2x); longest UI-thread block %.1f ms "
        "median, %.1f ms worst (goal <= 100 ms)\n",
        kTransactions, median(firstFrames), settledMs, settledMs / floorMs, median(blocks),
        *std::max_element(blocks.begin(), blocks.end()));
    std::printf(
        "  on the way (medians): the list shown %.1f ms (%.2fx the floor), the month's figures and the "
        "year's chart (13 summaries asked of the back end) shown %.1f ms\n",
        median(lists), median(lists) / floorMs, median(figures));
    return 0;
}
