// Time to build the quote PDF of 40 lines (it goes on over a second page),
// beside the floor measured in the same run: one bare QPdfWriter A4 page of
// text in the same font, written to memory. The ratio is the figure. Then
// the same quote the way its export sheet has it made (DocumentJob, on the
// document layer's worker), from the sheet's start until it can offer the
// document, with the UI thread's longest block meanwhile.
//   QT_QPA_PLATFORM=offscreen build/bin/bench_devis_pdf
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench_short.h"
#include "core/services/documents/document_fonts.h"
#include "core/services/documents/document_job.h"
#include "features/devis/data/devis_pdf_generator.h"
#include "longest_block.h"
#include "pdf_floor.h"

namespace {
const int kRuns = BenchShort::size(30, 1);

qsizetype barePage() {
    return bareA4Page(QStringLiteral("Ligne %1 du devis : prestation événementielle, quantité et prix."));
}

Devis quote() {
    Devis d = Devis::nouveau(QDateTime(QDate(2026, 3, 5), QTime(14, 30)));
    d.clientNom = QStringLiteral("Awa Koné");
    d.clientTel = QStringLiteral("0707070707");
    d.clientEmail = QStringLiteral("awa@exemple.ci");
    d.espaceNom = QStringLiteral("Salle Ivoire");
    d.nomEvenement = QStringLiteral("Mariage Koné");
    d.dateDebut = QDateTime(QDate(2026, 4, 11), QTime(14, 0));
    for (int i = 1; i <= 40; ++i)
        d.lignes.append({QStringLiteral("Prestation n°%1 — service traiteur, décoration ou animation").arg(i),
                         i % 3 == 0 ? 2.5 : 1.0, 25000.0 * (1 + i % 7)});
    return d;
}
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const Devis devis = quote();
    qsizetype bytes = 0;
    const double floorMs = medianBuildMs(barePage, &bytes, kRuns);
    std::printf("floor: one bare QPdfWriter A4 page of text, median of %d: %.1f ms (%lld bytes)\n", kRuns,
                floorMs, static_cast<long long>(bytes));
    const double quoteMs = medianBuildMs(
        [&] { return DevisPdfGenerator::generateDevis(devis, QStringLiteral("Koffi Traoré")).size(); },
        &bytes, kRuns);
    if (bytes == 0) {
        std::printf("the quote came out empty\n");
        return 1;
    }
    std::printf("quote of 40 lines: %.1f ms (%.1f x floor) (%lld bytes)\n", quoteMs, quoteMs / floorMs,
                static_cast<long long>(bytes));

    const JobTimes times =
        timeJobs([&] { return DevisPdfGenerator::job(devis, QStringLiteral("Koffi Traoré")); }, kRuns);
    if (!times.error.isEmpty()) {
        std::printf("the export sheet's quote failed: %s\n", qPrintable(times.error));
        return 1;
    }
    const std::vector<double> &waits = times.waits;
    const std::vector<double> &blocks = times.blocks;
    std::printf(
        "quote of 40 lines through its export sheet until ready (median of %d): %.1f ms (%.1f x floor); "
        "longest UI-thread block: median %.1f ms, worst %.1f ms\n",
        kRuns, waits[kRuns / 2], waits[kRuns / 2] / floorMs, blocks[kRuns / 2], blocks.back());
    return 0;
}
