// The selling screen's two hot paths with a large catalogue, each as a
// ratio to a floor measured in the same run: one pass over the 2 000
// lowered product names with the same search text, the least any filter
// must do. Goal: each path under 2 ms.
//   1. filtering 2 000 products by a search text and a category;
//   2. adding one line to an order on a register with 20 open orders, with
//      what the screen reads back after it (lines, orders, totals).
//   build/bin/bench_pos_vente
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "bench_short.h"
#include "features/pos/data/pos_sessions.h"
#include "features/pos/data/pos_vente.h"

namespace {
constexpr int kProduits = 2000;
const int kSamples = BenchShort::size(400, 2);
const QStringList kMots{"Bière", "Coca", "Poulet", "Attiéké", "Alloco", "Jus", "Ticket", "Eau", "Garba", "Vin"};

QList<Produit> catalogue() {
    QList<Produit> produits;
    for (int i = 0; i < kProduits; ++i)
        produits.append({QStringLiteral("p%1").arg(i), QStringLiteral("%1 %2").arg(kMots.at(i % kMots.size())).arg(i),
                         CategorieProduit(i % 5), double(500 + (i % 40) * 100),
                         i % 7 == 0 ? std::optional<int>(i % 12) : std::nullopt, {}});
    return produits;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

template <typename Step> double medianMs(Step step) {
    QList<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < kSamples; ++i) {
        timer.start();
        step(i);
        times.append(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QList<Produit> produits = catalogue();
    PosVenteModel vente;
    vente.setCaisse({{"id", "bench"}, {"nom", "Bar"}, {"createdAt", "2026-07-14T09:00:00.000"}});
    vente.ouvrir();
    vente.setProduits(produits);

    QStringList noms;
    for (const Produit &p : produits)
        noms.append(p.nom.toLower());
    int kept = 0;
    const double floorMs = medianMs([&](int i) {
        const QString search = i % 2 ? QStringLiteral("bi") : QStringLiteral("po");
        for (const QString &nom : noms)
            kept += nom.contains(search);
    });

    PosProduitsModel *grid = vente.produits();
    const double filterMs = medianMs([&](int i) {
        grid->setSearch(i % 2 ? QStringLiteral("  Bi") : QStringLiteral("po"));
        grid->setCategorie(i % 2 ? int(CategorieProduit::boisson) : int(CategorieProduit::nourriture));
    });

    // 20 open orders of 10 lines each; the line goes to the selected one.
    for (int t = 0; t < 20; ++t) {
        if (t > 0)
            vente.addTicket();
        for (int l = 0; l < 10; ++l)
            vente.addProduit(produits.at(t * 10 + l + 1).id);
    }
    double sink = 0;
    const double addMs = medianMs([&](int i) {
        vente.addProduit(produits.at(300 + i % 50).id);
        sink += vente.lignes().size() + vente.tickets().size() + vente.totalNet();
    });

    std::printf("floor: one pass over %d lowered names (median of %d): %.4f ms (%d)\n", kProduits, kSamples, floorMs,
                kept % 2);
    std::printf("filter %d products by text and category: %.4f ms = %.1fx floor (goal < 2 ms)\n", kProduits,
                filterMs, filterMs / floorMs);
    std::printf("add a line with 20 open orders:        %.4f ms = %.1fx floor (goal < 2 ms) (%d)\n", addMs,
                addMs / floorMs, int(sink) % 2);
    vente.fermer();
    return 0;
}
