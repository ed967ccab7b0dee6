// Cost of reading a multipart form as its number of parts grows: the time per
// part of a 50 000-part body against a 5 000-part one (the floor, run beside
// it). A ratio near 1 means the cost per part stays constant.
//   build/bin/bench_multipart
#include <QElapsedTimer>

#include <cstdio>

#include "http/multipart.h"

namespace {

QByteArray formOf(int parts) {
    QByteArray body;
    for (int i = 0; i < parts; ++i)
        body += "--B\r\nContent-Disposition: form-data; name=\"champ" + QByteArray::number(i) +
                "\"; filename=\"a; name=file \"\r\nContent-Type: text/plain\r\n\r\nvaleur\r\n";
    return body + "--B--\r\n";
}

// Nanoseconds per part, best of three.
double perPart(int parts) {
    const QByteArray body = formOf(parts);
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const auto parsed = zelka::server::multipart::parse(body, "B");
        const qint64 elapsed = timer.nsecsElapsed();
        if (!parsed || parsed->size() != parts)
            return -1;
        best = best < 0 ? elapsed : qMin(best, elapsed);
    }
    return double(best) / parts;
}

} // namespace

int main() {
    const double floor = perPart(5000);
    const double large = perPart(50000);
    if (floor <= 0 || large <= 0) {
        std::printf("the form did not parse\n");
        return 1;
    }
    std::printf("multipart: %.0f ns/part at 5 000 parts, %.0f ns/part at 50 000 parts (%.2f MB), ratio %.2f\n",
                floor, large, formOf(50000).size() / 1e6, large / floor);
    return 0;
}
