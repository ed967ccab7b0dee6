// Time to build the badge sheet of a 300-guest reservation (six to an A4
// page, 50 pages of vector QR codes, embedded fonts), the wait behind
// "Exporter tous les badges", against its floor measured in the same run:
// one bare QPdfWriter page of text. The ratio is the figure that carries
// from one machine to another.
//   QT_QPA_PLATFORM=offscreen build/bin/bench_badges
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench_short.h"
#include "features/reservations/data/badge_pdf_generator.h"

namespace {
struct Figures {
    double firstMs = 0;
    double medianMs = 0;
    double worstMs = 0;
    qsizetype bytes = 0;
};

Figures measure(int runs, const std::function<QByteArray()> &build) {
    Figures figures;
    QElapsedTimer timer;
    timer.start();
    figures.bytes = build().size();
    figures.firstMs = timer.nsecsElapsed() / 1e6;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        timer.restart();
        build();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    figures.medianMs = times[times.size() / 2];
    figures.worstMs = times.back();
    return figures;
}

// The least a PDF costs here: one A4 page, one line of text, no embedding
// of our own fonts.
QByteArray barePage() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.drawText(QPointF(500, 500), QStringLiteral("Badges QR — Zelka Ridad"));
    painter.end();
    return bytes;
}

QVariantList guests(int count) {
    const QStringList types{"STANDARD", "VIP", "PRESSE", "ORGANISATEUR"};
    QVariantList badges;
    for (int i = 0; i < count; ++i)
        badges.append(QVariantMap{{"nomInvite", QStringLiteral("Invité n° %1 Kouassi-Ouattara").arg(i + 1)},
                                  {"typeBadge", types.at(i % types.size())},
                                  {"tableAssignee", QString::number(i / 10 + 1)},
                                  {"codeQr", QStringLiteral("ZELKA_BADGE_%1").arg(i, 20, 10, QLatin1Char('0'))}});
    return badges;
}

void print(const char *label, const Figures &f) {
    std::printf("%s: first %.1f ms, median %.1f ms, worst %.1f ms (%lld bytes)\n", label, f.firstMs, f.medianMs,
                f.worstMs, static_cast<long long>(f.bytes));
}
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const QVariantMap reservation{{"nomEvenement", "Mariage Koné & Traoré"},
                                  {"dateDebut", "2026-12-19T18:30:00.000Z"},
                                  {"espace", QVariantMap{{"nom", "Salle Ivoire"}}}};
    const QVariantList badges = guests(BenchShort::size(300, 12));
    const Figures floor = measure(BenchShort::size(30, 1), barePage);
    const Figures sheet =
        measure(BenchShort::size(5, 1), [&] { return BadgePdfGenerator::generateAll(badges, reservation); });
    const Figures single = measure(BenchShort::size(30, 1), [&] {
        return BadgePdfGenerator::generateSingle(badges.first().toMap(), reservation);
    });
    if (floor.bytes == 0 || sheet.bytes == 0 || single.bytes == 0) {
        std::printf("a badge document came out empty\n");
        return 1;
    }
    print("floor: bare QPdfWriter page of text", floor);
    print("300 badges, six per A4 page (50 pages)", sheet);
    print("one badge on an A4 page", single);
    std::printf("ratio (median, 300 badges / floor): %.0f\n", sheet.medianMs / floor.medianMs);
    std::printf("ratio (median, one badge / floor): %.1f\n", single.medianMs / floor.medianMs);
    return 0;
}
