// The till that tst_pos_checkout_crash kills at random moments, on the real
// on-disk store. Its register holds the orders numbered 0 to count-1 as
// open orders ("Table <n>", a product of its own whose stock is counted),
// made at its first run. Every run, after every restart, checks out every
// order in turn, as a cashier who cannot tell which ones went through
// would: the app itself must refuse an order already sold. It prints
// "PAID <order> <sale id>" once a sale is handed back as paid. Offline, so
// the sales and their stock changes stay on the disk.
//   checkout_crash_child <database> <api base> <access> <refresh> <account> <count>
#include <QCoreApplication>
#include <QJsonObject>
#include <cstdio>

#include "../crash/crash_child.h"
#include "await.h"
#include "core/api/api_client.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "features/pos/data/pos_checkout.h"
#include "features/pos/data/pos_sessions.h"
#include "features/pos/data/pos_storage.h"

namespace {
const QString kCaisse = QStringLiteral("default");

// Order n's product: its own, so each sale tells which order it sold.
Produit produit(int n) {
    return {QStringLiteral("p%1").arg(n),
            QStringLiteral("Commande %1").arg(n),
            n % 5 == 0 ? CategorieProduit::ticket : CategorieProduit::boisson,
            100.0 + n,
            1000,
            {}};
}

QString label(int n) {
    return QStringLiteral("Table %1").arg(n);
}

// The first run opens the orders, in one commit. A later run finds them
// stored, or, once every one is sold, finds sales and no orders left.
PosSession *openOrders(PosSessions *registry, const Caisse &caisse, int count) {
    const bool stored = registry->session(kCaisse) != nullptr;
    PosSession *session = registry->ouvrir(caisse, std::nullopt);
    if (stored || !await(loadVentesCaisse(kCaisse), 60000).isEmpty())
        return session;
    session->tickets.clear();
    for (int n = 0; n < count; ++n) {
        PosTicket order(label(n));
        for (int unit = 0; unit <= n % 3; ++unit)
            order.ajouter(produit(n));
        session->tickets.append(order);
    }
    registry->changed();
    registry->flush();
    return session;
}

PosTicket *orderOf(PosSessions *registry, int n) {
    PosSession *session = registry->session(kCaisse);
    if (!session)
        return nullptr;
    for (PosTicket &order : session->tickets)
        if (order.label == label(n))
            return &order;
    return nullptr;
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    CrashChild child;
    if (!child.start(app.arguments()))
        return 64;
    const int count = child.count;
    const Caisse caisse{kCaisse, QStringLiteral("Caisse"), QDateTime(QDate(2026, 7, 14), QTime(8, 0))};

    PosSessions *registry = PosSessions::instance();
    await(registry->load(), 60000);
    openOrders(registry, caisse, count);
    for (int n = 0; n < count; ++n) {
        const PosTicket *order = orderOf(registry, n);
        if (!order)
            continue;
        PosCheckout checkout;
        QObject::connect(&checkout, &PosCheckout::encaisse, [n](const QVariantMap &vente) {
            std::printf("PAID %d %s\n", n, qPrintable(vente.value(QStringLiteral("id")).toString()));
            std::fflush(stdout);
        });
        // An order already sold has no line left: nothing opens.
        if (!checkout.ouvrir(caisse.toJson().toVariantMap(), {}, order->toJson().toVariantMap(),
                             QString::number(order->uid())))
            continue;
        await(checkout.confirmation(), 60000);
        if (!checkout.erreur().isEmpty())
            return 3;
    }
    std::printf("fini\n");
    return 0;
}
