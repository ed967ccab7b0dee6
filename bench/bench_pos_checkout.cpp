// One complete checkout of an open order of the register, from "Confirmer
// l'encaissement" to the sale stored with its order emptied and its stock
// change queued (one commit) and handed back, with 100 000 sales already
// stored in the register and the back end on loopback, as a ratio to one
// durable single-row SQLite commit measured in the same run on the same
// disk; beside it the steps after the sale (stock lowered on the back end,
// push started). Then the 80 mm receipt PDF of a 30-line sale.
//   QT_QPA_PLATFORM=offscreen build/bin/bench_pos_checkout
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "await.h"
#include "core/api/api_client.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "durable_floor.h"
#include "fake_plugins.h"
#include "features/pos/data/pos_checkout.h"
#include "features/pos/data/pos_recu.h"
#include "features/pos/data/pos_sessions.h"
#include "features/pos/data/pos_storage.h"
#include "plugins/shared_preferences_plugin.h"
#include "test_server.h"

namespace {
constexpr int kSamples = 40;
constexpr int kStored = 100000;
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
        query.prepare(QStringLiteral("INSERT INTO records (list, seq, id, value, at) VALUES (?, ?, ?, ?, ?)"));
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
                                             QJsonObject{{"produit", QJsonObject{{"id", "t1"}, {"nom", "Ticket VIP"},
                                                                                 {"categorie", "ticket"}, {"prix", 5000}}},
                                                         {"quantite", 1}}}},
                       {"clientNom", "Awa Koné"},
                       {"clientTel", "0701020304"}}
        .toVariantMap();
}

Vente thirtyLines() {
    Vente v;
    v.id = QStringLiteral("1765000012345");
    v.createdAt = QDateTime::currentDateTime();
    v.clientNom = QStringLiteral("Awa Koné");
    v.clientTel = QStringLiteral("0701020304");
    for (int i = 1; i <= 30; ++i) {
        v.lignes.append(LigneVente{QStringLiteral("Produit numéro %1 du menu").arg(i), CategorieProduit::nourriture,
                                   250.0 * i, 1 + i % 3, {}});
        v.totalBrut += 250.0 * i * (1 + i % 3);
    }
    v.remise = Remise{true, 10, MotifRemise::fidelite, {}};
    v.total = v.totalBrut - v.remise->calculer(v.totalBrut);
    v.paiementsMixtes = {{ModePaiement::especes, 10000}, {ModePaiement::wave, v.total - 10000}};
    return v;
}
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    TestServer server;
    if (!server.start()) {
        std::printf("the local back end did not start\n");
        return 1;
    }
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("preferences.sqlite"));
    ApiConfig::setBaseUrl(server.apiBase());
    PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"), new SharedPreferencesPlugin(path));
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
    const QJsonObject produit =
        server.call("POST", "/vovad/pos/produits",
                    {{"caisseId", kCaisse}, {"nom", "Bière Castel"}, {"categorie", "boisson"}, {"prix", 1000}, {"stock", 100000}},
                    account.access)
            .body.toObject();

    const double floorMs = durableCommitMs(data.filePath(QStringLiteral("floor.sqlite")), kSamples * 3, [](int i) {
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
        for (int i = 0; i < 31; ++i) {
            timer.start();
            bytes = PosRecuGenerator::generate(recu).size();
            if (i > 0) // the first one also loads the fonts
                pdfs.append(timer.nsecsElapsed() / 1e6);
        }
        std::printf("80 mm receipt PDF of a %d-line sale (median of 30): %.2f ms, worst %.2f ms%s, %lld bytes\n", lines,
                    median(pdfs), *std::max_element(pdfs.begin(), pdfs.end()), lines == 30 ? " (goal <= 20 ms)" : "",
                    qint64(bytes));
    }
    ProviderContainer::setCurrent(nullptr);
    return 0;
}
