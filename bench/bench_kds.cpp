// The kitchen display with 500 orders of a space on the local back end
// (half pending, half being prepared, three lines each), through the real
// screen in the app's offscreen window, each figure beside a floor measured
// in the same run:
//
// - opening the screen, from the push until its cards are built and drawn,
//   against a bare QML list of the same records read through the same
//   client (the same request and decoding) until it is drawn. Goals: within
//   2x the floor, no UI-thread block over 100 ms;
// - a poll while the screen is in use, the back end having changed three
//   orders (one served, one started, one new), from the read asked until
//   the cards show the change and a frame is drawn, against the same read
//   decoded alone. Goals: no UI-thread block over 16 ms, decode included,
//   and the cards of the orders that did not change left alone (the rows
//   the model touched are counted).
//
// The UI thread's longest block is watched by a 1 ms timer (longest_block.h).
//   QT_QPA_PLATFORM=offscreen build/bin/bench_kds [rounds]
#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "await.h"
#include "bench_short.h"
#include "core/api/api_config.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/commande_table/data/kds_model.h"
#include "features/commande_table/data/menu_api.h"
#include "longest_block.h"
#include "screen_bench.h"
#include "screen_driver.h"
#include "test_server.h"

namespace {
const int kCommandes = BenchShort::size(500, 30);
const QString kEspace = QStringLiteral("bench-cuisine");

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double worst(const QList<double> &values) {
    return values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend());
}

// Waits until `ready` holds, then for the next frame drawn after it.
bool untilDrawn(QQuickWindow *window, const std::function<bool()> &ready, int timeoutMs) {
    if (!waitUntil(ready, timeoutMs))
        return false;
    bool drawn = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { drawn = true; });
    window->requestUpdate();
    const bool ok = waitUntil([&] { return drawn; }, timeoutMs);
    QObject::disconnect(connection);
    return ok;
}

QJsonObject commande(int i) {
    QJsonArray lignes;
    for (int l = 0; l < 3; ++l)
        lignes.append(QJsonObject{{"nomProduit", QStringLiteral("Plat %1").arg(l)},
                                  {"quantite", 1 + l},
                                  {"prixUnitaire", 1500},
                                  {"optionsTexte", l == 0 ? QStringLiteral("Piment : fort") : QString()}});
    QJsonObject body{{"espaceId", kEspace}, {"lignes", lignes}};
    if (i % 3 == 0)
        body.insert("modeRetrait", "LIVRAISON");
    else
        body.insert("table", QJsonObject{{"numero", 1 + i % 40}});
    return body;
}

QString place(TestServer &server, const QString &token, int i) {
    return server.call("POST", QStringLiteral("/_test/menu/commandes"), commande(i), token)
        .body.toObject()
        .value("id")
        .toString();
}

void setStatut(TestServer &server, const QString &token, const QString &id, const QString &statut) {
    server.call("PATCH", "/vovad/menu/commandes/" + id + "/statut", {{"statut", statut}}, token);
}

// The display's model on the page on top, looked up without walking the
// whole item tree (that walk, at every check, would itself hold the UI
// thread being timed).
KdsModel *kdsIn(QObject *stack) {
    auto *page = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    return page && page->objectName() == u"kdsScreen" ? page->findChild<KdsModel *>() : nullptr;
}

// The floor's screen: a bare list of the records, one line each.
const char *const kBareList = R"(
import QtQuick
import QtQuick.Controls
Rectangle {
    property alias model: list.model
    color: "black"
    ListView {
        id: list
        anchors.fill: parent
        delegate: Label {
            required property var modelData
            height: 40
            color: "white"
            text: modelData.reference + " " + modelData.statut
        }
    }
}
)";

// Records of the space read through the app's client, decoded as the
// screens' reads decode them.
QVariantList readRecords(bool *ok) {
    *ok = true;
    try {
        const std::optional<QString> espace = kEspace;
        return await(MenuApi::of(ProviderContainer::current())->commandes(espace));
    } catch (...) {
        *ok = false;
        return {};
    }
}
} // namespace

int main(int argc, char *argv[]) {
    BlameApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, QByteArray(argv[1]).toInt()) : BenchShort::size(9, 1);

    TestServer server;
    if (!server.start()) {
        std::printf("the local back end did not start\n");
        return 1;
    }
    ApiConfig::setBaseUrl(server.apiBase());
    MarketplaceConfig::setBaseUrl(server.origin());
    FakePreferences *prefs = FakePreferences::install();
    FakeSecureStorage::install();
    FakeConnectivity::install();
    const TestServer::Account owner = server.registerAccount(QStringLiteral("bench-kds@zelka.test"));
    if (owner.access.isEmpty()) {
        std::printf("the back end did not create the account\n");
        return 1;
    }
    QStringList ids;
    for (int i = 0; i < kCommandes; ++i) {
        ids << place(server, owner.access, i);
        if (i % 2)
            setStatut(server, owner.access, ids.last(), QStringLiteral("EN_PREPARATION"));
    }
    prefs->seed(QStringLiteral("stay_connected"), true);
    await(Session::begin(owner.access, owner.refresh, owner.id));
    QString error;
    std::unique_ptr<QQuickView> view = ScreenDriver::startApp(QSize(1280, 800), &error);
    if (!view) {
        std::printf("the app did not start: %s\n", qPrintable(error));
        return 1;
    }
    ScreenDriver ui(view.get());
    if (!waitUntil([&] { return ui.isShown(QStringLiteral("mainScreen")); }, 60000)) {
        std::printf("the main screen never showed\n");
        return 1;
    }
    waitUntil([] { return false; }, 1000); // the dashboard's first reads
    QObject *stack = ui.item(QStringLiteral("navigator"));
    BlameApplication::readThreshold();
    BlameApplication::recording = true; // every event of the run

    QQmlComponent bare(qmlEngine(view->rootObject()));
    bare.setData(kBareList, QUrl());
    UiBlockWatch watch;
    QElapsedTimer clock;
    QList<double> openFloor, openBlockFloor, openTimes, openBlocks, openPage, openRead;
    for (int round = 0; round < rounds; ++round) {
        // The floor: the same read and decoding, then a bare list drawn.
        watch.start();
        clock.start();
        bool read = false;
        const QVariantList records = readRecords(&read);
        QPointer<QQuickItem> list = qobject_cast<QQuickItem *>(bare.create());
        if (!read || !list) {
            std::printf("the floor's read failed: %s\n", qPrintable(bare.errorString()));
            return 1;
        }
        list->setSize(view->contentItem()->size());
        list->setZ(1e7);
        list->setParentItem(view->contentItem());
        list->setProperty("model", records);
        untilDrawn(view.get(), [] { return true; }, 10000);
        openFloor.append(clock.nsecsElapsed() / 1e6);
        openBlockFloor.append(watch.longestMs());
        delete list.data();
        waitUntil([] { return false; }, 200);

        // The kitchen display opened.
        watch.start();
        clock.start();
        Navigator::instance()->push(QStringLiteral("KdsScreen"),
                                    QVariantMap{{"espaceId", kEspace}, {"espaceNom", "Maquis"}});
        double pageMs = 0;
        double readMs = 0;
        const bool shown = untilDrawn(
            view.get(),
            [&] {
                KdsModel *kds = kdsIn(stack);
                if (kds && pageMs == 0)
                    pageMs = clock.nsecsElapsed() / 1e6;
                const bool read = kds && kds->aPreparer() == kCommandes;
                if (read && readMs == 0)
                    readMs = clock.nsecsElapsed() / 1e6;
                return read;
            },
            30000);
        openPage.append(pageMs);
        openRead.append(readMs);
        openTimes.append(clock.nsecsElapsed() / 1e6);
        openBlocks.append(watch.longestMs());
        if (!shown) {
            std::printf("the kitchen display never showed its %d orders\n", kCommandes);
            return 1;
        }
        if (round + 1 < rounds) {
            Navigator::instance()->pop();
            waitUntil([&] { return !kdsIn(stack); }, 10000);
            waitUntil([] { return false; }, 300);
        }
    }

    // Polls on the open screen, each after three orders changed on the back end.
    KdsModel *kds = kdsIn(stack);
    if (!kds) {
        std::printf("the kitchen display is gone\n");
        return 1;
    }
    QAbstractItemModel *cards = kds->commandes();
    int touched = 0;
    int resets = 0;
    // An order's age moves on its own each minute: a row whose age alone
    // changed is redrawn, not touched by the poll.
    const QList<int> ages{cards->roleNames().key("age"), cards->roleNames().key("ageNiveau")};
    QObject::connect(cards, &QAbstractItemModel::dataChanged, cards,
                     [&](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                         if (std::any_of(roles.cbegin(), roles.cend(), [&](int r) { return !ages.contains(r); }))
                             touched += to.row() - from.row() + 1;
                     });
    QObject::connect(cards, &QAbstractItemModel::rowsInserted, cards,
                     [&](const QModelIndex &, int first, int last) { touched += last - first + 1; });
    QObject::connect(cards, &QAbstractItemModel::rowsRemoved, cards,
                     [&](const QModelIndex &, int first, int last) { touched += last - first + 1; });
    QObject::connect(cards, &QAbstractItemModel::modelReset, cards, [&] { ++resets; });
    QList<double> pollTimes, pollBlocks, readFloor, readBlockFloor, touchedRows;
    int next = kCommandes;
    for (int round = 0; round < rounds; ++round) {
        // The floor: the same read and decoding alone.
        watch.start();
        clock.start();
        bool read = false;
        readRecords(&read);
        readFloor.append(clock.nsecsElapsed() / 1e6);
        readBlockFloor.append(watch.longestMs());

        // The back end moves on: one order served, one started, one new.
        setStatut(server, owner.access, ids.at(2 * round + 1), QStringLiteral("SERVIE"));
        setStatut(server, owner.access, ids.at(2 * round + 2), QStringLiteral("EN_PREPARATION"));
        const QString fresh = place(server, owner.access, next++);
        const QString served = ids.at(2 * round + 1);
        waitUntil([] { return false; }, 100);
        const CartesModel *list = kds->commandes();
        touched = 0;
        watch.start();
        clock.start();
        kds->actualiser();
        const bool applied = untilDrawn(
            view.get(), [&] { return list->indexOf(fresh) >= 0 && list->indexOf(served) < 0; }, 30000);
        pollTimes.append(clock.nsecsElapsed() / 1e6);
        pollBlocks.append(watch.longestMs());
        touchedRows.append(touched);
        if (!applied) {
            std::printf("the poll's changes never showed\n");
            return 1;
        }
        waitUntil([] { return false; }, 200);
    }

    const double openMs = median(openTimes);
    const double openFloorMs = median(openFloor);
    std::printf("Open the kitchen display on %d orders, push to cards drawn: %.1f ms, %.2fx a bare list of the "
                "same records read the same way (%.1f ms; goal <= 2x)\n",
                kCommandes, openMs, openMs / openFloorMs, openFloorMs);
    std::printf("  of which the page made: %.1f ms median, the orders in its model: %.1f ms median\n",
                median(openPage), median(openRead));
    std::printf("  longest UI-thread block while opening: %.1f ms median, %.1f ms worst over %d openings "
                "(goal <= 100 ms; the bare list's %.1f ms median)\n",
                median(openBlocks), worst(openBlocks), rounds, median(openBlockFloor));
    const double pollMs = median(pollTimes);
    const double readMs = median(readFloor);
    std::printf("A poll with 3 of %d orders changed, read asked to cards drawn: %.1f ms, %.2fx the same read "
                "decoded alone (%.1f ms)\n",
                kCommandes, pollMs, pollMs / readMs, readMs);
    std::printf("  longest UI-thread block during a poll, decode included: %.1f ms median, %.1f ms worst over %d "
                "polls (goal <= 16 ms; the read alone %.1f ms median)\n",
                median(pollBlocks), worst(pollBlocks), rounds, median(readBlockFloor));
    std::printf("  rows the poll touched: %.0f median of %d (the rest kept), model resets: %d\n",
                median(touchedRows), kCommandes, resets);
    return 0;
}
