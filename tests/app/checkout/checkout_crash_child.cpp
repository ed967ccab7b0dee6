// The till that tst_pos_checkout_crash kills at random moments: it checks
// out the orders numbered 0 to count-1, one after the other, on the real
// on-disk store, and prints "PAID <order> <sale id>" once a sale is handed
// back as paid. A run resumes after the orders whose sale is stored, as a
// register whose emptied orders are saved with their sale would.
//   checkout_crash_child <database> <api base> <access> <refresh> <account> <count>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <cstdio>

#include "await.h"
#include "core/api/api_client.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "features/pos/data/pos_checkout.h"
#include "features/pos/data/pos_storage.h"
#include "plugins/shared_preferences_plugin.h"

namespace {
const QString kCaisse = QStringLiteral("default");

// Order n: a product of its own, so each sale tells which order it sold.
QVariantMap order(int n) {
    const QJsonObject produit{{"id", QStringLiteral("p%1").arg(n)},
                              {"nom", QStringLiteral("Commande %1").arg(n)},
                              {"categorie", n % 5 == 0 ? "ticket" : "boisson"},
                              {"prix", 100 + n}};
    return QJsonObject{{"label", QStringLiteral("Table %1").arg(n)},
                       {"lignes", QJsonArray{QJsonObject{{"produit", produit}, {"quantite", 1 + n % 3}}}}}
        .toVariantMap();
}

QSet<QString> soldOrders() {
    QSet<QString> sold;
    for (const Vente &vente : await(loadVentesCaisse(kCaisse), 60000))
        sold.insert(vente.lignes.value(0).nomProduit);
    return sold;
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7)
        return 64;
    ApiConfig::setBaseUrl(args.at(2));
    PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"),
                                              new SharedPreferencesPlugin(args.at(1)));
    FakeSecureStorage::install();
    // Offline: the sales wait for their push, and the run stays on the disk.
    FakeConnectivity::install({QStringLiteral("none")});
    ProviderContainer container;
    ProviderContainer::setCurrent(&container);
    installShellServices(&container);
    await(Session::begin(args.at(3), args.at(4), args.at(5)), 30000);
    const int count = args.at(6).toInt();
    const QVariantMap caisse{{"id", kCaisse}, {"nom", "Caisse"}, {"createdAt", "2026-07-14T08:00:00.000"}};

    const QSet<QString> sold = soldOrders();
    for (int n = 0; n < count; ++n) {
        if (sold.contains(QStringLiteral("Commande %1").arg(n)))
            continue;
        PosCheckout checkout;
        QObject::connect(&checkout, &PosCheckout::encaisse, [n](const QVariantMap &vente) {
            std::printf("PAID %d %s\n", n, qPrintable(vente.value(QStringLiteral("id")).toString()));
            std::fflush(stdout);
        });
        if (!checkout.ouvrir(caisse, {}, order(n), QStringLiteral("commande-%1").arg(n)))
            return 2;
        await(checkout.confirmation(), 60000);
        if (!checkout.erreur().isEmpty())
            return 3;
    }
    std::printf("fini\n");
    return 0;
}
