// Time to build the A4 rental contract (signed) and the invoice, each beside
// the floor measured in the same run: one bare QPdfWriter page of text in
// the same font, written to memory. The ratio is the figure; the contract's
// goal is 100 ms. Then the signed contract the way its export sheet has it
// made (DocumentJob, on the document layer's worker), from the sheet's
// start until it can offer the document, with the UI thread's longest
// block meanwhile.
//   QT_QPA_PLATFORM=offscreen build/bin/bench_reservation_pdf
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench_short.h"
#include "core/services/documents/document_fonts.h"
#include "core/services/documents/document_job.h"
#include "core/services/reservation_documents/reservation_pdf_generator.h"
#include "core/services/reservation_documents/signature_pad.h"
#include "longest_block.h"
#include "pdf_floor.h"

namespace {
const int kRuns = BenchShort::size(30, 1);

qsizetype barePage() {
    return bareA4Page(QStringLiteral("Ligne %1 du contrat de location d'espace événementiel, à lire et signer."));
}

QVariantMap reservation() {
    return {{"reference", "VUZ-2026-00042"},
            {"client", QVariantMap{{"nom", "Awa Koné"}, {"telephone", "0707070707"}, {"email", "awa@exemple.ci"}}},
            {"espace", QVariantMap{{"nom", "Salle Ivoire"}, {"adresse", "Rue 12"}, {"commune", "Cocody"}, {"capaciteMax", 300}}},
            {"typeEvenement", "mariage"}, {"nomEvenement", "Mariage Koné"},
            {"dateDebut", "2026-12-20T18:00:00Z"}, {"dateFin", "2026-12-21T02:00:00Z"},
            {"nbInvites", 150}, {"montantTotal", 350000}, {"acompteVerse", 100000}, {"cautionVersee", 50000}};
}

QByteArray signature() {
    SignaturePad pad;
    pad.beginStroke(QPointF(0, 40));
    for (int x = 2; x < 300; x += 3)
        pad.addPoint(QPointF(x, 40 + 30 * std::sin(x / 17.0)));
    pad.endStroke();
    return pad.exportPng();
}
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const QVariantMap map = reservation();
    const QByteArray png = signature();
    qsizetype bytes = 0;
    const double floorMs = medianBuildMs(barePage, &bytes, kRuns);
    std::printf("floor: one bare QPdfWriter A4 page of text, median of %d: %.1f ms (%lld bytes)\n", kRuns, floorMs,
                static_cast<long long>(bytes));
    const double contractMs = medianBuildMs(
        [&] {
            return ReservationPdfGenerator::generateContrat(map, QStringLiteral("Koffi Traoré"), png).size();
        },
        &bytes, kRuns);
    const qsizetype contractBytes = bytes;
    std::printf("A4 contract, signed: %.1f ms (%.1f x floor; goal 100 ms) (%lld bytes)\n", contractMs,
                contractMs / floorMs, static_cast<long long>(bytes));
    const double invoiceMs =
        medianBuildMs([&] { return ReservationPdfGenerator::generateFacture(map).size(); }, &bytes, kRuns);
    std::printf("A4 invoice: %.1f ms (%.1f x floor) (%lld bytes)\n", invoiceMs, invoiceMs / floorMs,
                static_cast<long long>(bytes));
    if (contractBytes == 0 || bytes == 0) {
        std::printf("the contract or the invoice came out empty\n");
        return 1;
    }

    const JobTimes times = timeJobs(
        [&] { return ReservationPdfGenerator::contrat(map, QStringLiteral("Koffi Traoré"), png); }, kRuns);
    if (!times.error.isEmpty()) {
        std::printf("the export sheet's contract failed: %s\n", qPrintable(times.error));
        return 1;
    }
    const std::vector<double> &waits = times.waits;
    const std::vector<double> &blocks = times.blocks;
    std::printf("A4 contract, signed, through its export sheet until ready (median of %d): %.1f ms (%.1f x "
                "floor); longest UI-thread block: median %.1f ms, worst %.1f ms\n",
                kRuns, waits[kRuns / 2], waits[kRuns / 2] / floorMs, blocks[kRuns / 2], blocks.back());
    return 0;
}
