// The kitchen display applying one read's answer of 500 orders (half
// pending, half being prepared, each with three lines), as every 12 s poll
// does on the UI thread: the cards' rows built, filtered and sorted. Goal:
// within one 16 ms frame. The floor, in the same run, is one pass reading
// each record's id and status, the least any display must do.
//   build/bin/bench_kds
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <cstdio>

#include "features/commande_table/data/kds_model.h"

namespace {
constexpr int kCommandes = 500;
constexpr int kSamples = 200;

QVariantList answer(int round) {
    QVariantList orders;
    for (int i = 0; i < kCommandes; ++i) {
        QVariantList lignes;
        for (int l = 0; l < 3; ++l)
            lignes.append(
                QVariantMap{{"nomProduit", QStringLiteral("Plat %1").arg(l)},
                            {"quantite", 1 + l},
                            {"prixUnitaire", 1500.0},
                            {"optionsTexte", l == 0 ? QStringLiteral("Piment : fort") : QString()}});
        orders.append(QVariantMap{
            {"id", QStringLiteral("c%1-%2").arg(round % 2).arg(i)},
            {"statut", i % 2 ? QStringLiteral("EN_PREPARATION") : QStringLiteral("EN_ATTENTE")},
            {"reference", QStringLiteral("CMD-%1").arg(i)},
            {"modeRetrait", i % 3 == 0 ? QStringLiteral("LIVRAISON") : QStringLiteral("SUR_PLACE")},
            {"table", QVariantMap{{"id", "t"}, {"numero", i % 40}}},
            {"createdAt",
             QStringLiteral("2026-03-04T%1:%2:00Z").arg(10 + i % 10).arg(i % 60, 2, 10, QChar(u'0'))},
            {"lignes", lignes},
        });
    }
    return orders;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QVariantList answers[2] = {answer(0), answer(1)};

    QList<double> floorTimes;
    QElapsedTimer timer;
    qsizetype sink = 0;
    for (int i = 0; i < kSamples; ++i) {
        timer.start();
        for (const QVariant &item : answers[i % 2]) {
            const QVariantMap order = item.toMap();
            sink += order.value(QStringLiteral("id")).toString().size() +
                    order.value(QStringLiteral("statut")).toString().size();
        }
        floorTimes.append(timer.nsecsElapsed() / 1e6);
    }

    KdsModel kds;
    QList<double> applyTimes;
    for (int i = 0; i < kSamples; ++i) {
        timer.start();
        kds.appliquer(answers[i % 2], quint64(i + 1));
        sink += kds.commandes().size();
        applyTimes.append(timer.nsecsElapsed() / 1e6);
    }

    const double floorMs = median(floorTimes);
    const double applyMs = median(applyTimes);
    const double longest = *std::max_element(applyTimes.cbegin(), applyTimes.cend());
    std::printf(
        "Apply a poll answer of %d orders to the kitchen display: %.2f ms (goal <= 16 ms), %.1fx the floor "
        "(%.3f ms: reading each id and status)\n",
        kCommandes, applyMs, applyMs / floorMs, floorMs);
    std::printf("Longest UI-thread block over %d answers: %.2f ms (%lld)\n", kSamples, longest,
                static_cast<long long>(sink % 10));
    return 0;
}
