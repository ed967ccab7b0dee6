// Time to build the A5 booking poster (QR code, logo, embedded fonts) from
// the moment its texts and logo are in hand, as the "Télécharger" and
// "Partager" buttons wait for it.
//   QT_QPA_PLATFORM=offscreen build/bin/bench_poster
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_short.h"
#include "features/booking_link/data/booking_poster.h"

namespace {
double buildMs(const BookingPosterContent &content, const QImage &logo, qsizetype *bytes) {
    QElapsedTimer timer;
    timer.start();
    *bytes = drawBookingQrPoster(content, logo).size();
    return timer.nsecsElapsed() / 1e6;
}

// False when the poster came out empty.
bool report(const char *label, const BookingPosterContent &content, const QImage &logo) {
    const int kRuns = BenchShort::size(30, 1);
    qsizetype bytes = 0;
    const double firstMs = buildMs(content, logo, &bytes);
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.push_back(buildMs(content, logo, &bytes));
    std::sort(runs.begin(), runs.end());
    std::printf("%s: first %.1f ms, median %.1f ms, worst %.1f ms over %d (%lld bytes)\n", label, firstMs,
                runs[kRuns / 2], runs.back(), kRuns, static_cast<long long>(bytes));
    return bytes > 0;
}
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const BookingPosterContent content{QStringLiteral("Maquis Chez Tantie Aïcha"),
                                       QStringLiteral("07 00 00 00 00"),
                                       QStringLiteral("Réservation en ligne"),
                                       QStringLiteral("https://zelka.ci/r/AbC123?espace=Salle%20Ivoire")};
    QImage logo(512, 512, QImage::Format_ARGB32);
    logo.fill(QColor(234, 88, 12));
    const bool bare = report("A5 poster without logo", content, QImage());
    const bool withLogo = report("A5 poster with a 512 px logo", content, logo);
    return bare && withLogo ? 0 : 1;
}
