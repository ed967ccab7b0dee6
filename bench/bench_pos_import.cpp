// A register's bulk import as its catalogue grows: 500 new products imported
// onto a register that holds 35 000 against the same import onto an empty one
// (the floor, run beside it), through the local back end's HTTP route on a
// database file. Each import looks every name up among the register's own, so
// a ratio near 1 means a look-up does not grow with the register.
//   build/bin/bench_pos_import
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "bench_short.h"
#include "server.h"

namespace {

// Starts the server in this process on a temporary database, registers an account, then times
// imports posted over HTTP. One register is filled batch by batch; after that each round imports
// onto a fresh register and onto the filled one, so the two series are taken close together in
// time, and their medians give the ratio. Registration has to come first, because its token goes
// with the later requests. A failed import shows up as a negative time, which ends the run with
// exit code 1.
const int kImport = BenchShort::size(500, 50);
const int kLarge = BenchShort::size(35'000, 500);
const int kRounds = BenchShort::size(11, 1);

class Client {
  public:
    explicit Client(QUrl base) : m_base(std::move(base)) {}

    // The answer's status and JSON; 0 when none came.
    std::pair<int, QJsonObject> post(const QString &path, const QJsonObject &body) {
        QNetworkRequest request(QUrl(m_base.toString() + QStringLiteral("/api/v1") + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // Registration is posted while the token is still empty, so it goes out without this
        // header.
        if (!bearer.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + bearer.toLatin1());
        QNetworkReply *reply = m_nam.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        // Turns the asynchronous request into a blocking call: the reply only advances while
        // events are processed, and finished ends the loop.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return {status, answer};
    }

    QString bearer;

  private:
    QUrl m_base;
    QNetworkAccessManager m_nam;
};

// Names are the prefix plus a five-digit index, "Stock 500 00007" for prefix "Stock 500" and i =
// 7, so they are distinct within a batch, and a new prefix makes the whole batch new.
QJsonObject importOf(const QString &caisseId, const QString &prefix) {
    QJsonArray produits;
    for (int i = 0; i < kImport; ++i)
        produits.append(
            QJsonObject{{"nom", QStringLiteral("%1 %2").arg(prefix).arg(i, 5, 10, QLatin1Char('0'))},
                        {"categorie", "boisson"},
                        {"prix", 500 + i},
                        {"stock", 24}});
    return {{"caisseId", caisseId}, {"produits", produits}};
}

// Milliseconds for one import of 500 new names onto the register.
double importMs(Client &client, const QString &caisseId, const QString &prefix) {
    // Built before the timer starts, so making the products is not counted; turning them into JSON
    // text happens inside post and is.
    const QJsonObject body = importOf(caisseId, prefix);
    QElapsedTimer timer;
    timer.start();
    const auto [status, answer] = client.post(QStringLiteral("/vovad/pos/produits/bulk-import"), body);
    const double ms = timer.nsecsElapsed() / 1e6;
    // A time counts only if the whole batch was imported; otherwise -1 stands for failure, which
    // no real duration can equal.
    return status == 200 && answer.value("imported").toInt() == kImport ? ms : -1;
}

// Takes the middle of the sorted copy, index 5 of 11 values, or the upper middle for an even
// count. The list must not be empty.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // Declared before the server so that it is destroyed after it, and the directory outlives the
    // server using the database in it.
    QTemporaryDir dir;
    zelka::server::ServerConfig config;
    config.dbPath = dir.filePath(QStringLiteral("bench.db"));
    config.passwordIterations = 1000;
    zelka::server::Server server(config);
    if (!server.start()) {
        std::printf("the server did not start: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    Client client(server.baseUrl());
    const auto [status, session] =
        client.post(QStringLiteral("/auth/register"),
                    QJsonObject{{"email", "bench@x.ci"}, {"password", "motdepasse1"}, {"firstName", "Awa"}});
    if (status != 201)
        return 1;
    client.bearer = session.value("accessToken").toString();

    // The running total doubles as the prefix, "Stock 0", "Stock 500" and so on, which keeps names
    // from repeating across batches: 35 000 products take 70 imports of 500.
    for (int filled = 0; filled < kLarge; filled += kImport) {
        if (importMs(client, QStringLiteral("grande"), QStringLiteral("Stock %1").arg(filled)) < 0) {
            std::printf("filling the register failed\n");
            return 1;
        }
    }
    QList<double> empty;
    QList<double> large;
    for (int round = 0; round < kRounds; ++round) {
        // A new register name each round keeps this side empty, while the large one gains a batch
        // per round: from 35 000 it holds 40 000 before the eleventh import.
        empty.append(importMs(client, QStringLiteral("vide-%1").arg(round), QStringLiteral("Nouveau")));
        large.append(importMs(client, QStringLiteral("grande"), QStringLiteral("Nouveau %1").arg(round)));
        if (empty.last() < 0 || large.last() < 0) {
            std::printf("an import failed\n");
            return 1;
        }
    }
    const double floor = median(empty);
    const double grown = median(large);
    std::printf(
        "bulk import of %d products, median of %d: onto 0 products %.1f ms, onto %d products %.1f ms, "
        "ratio %.2f (goal < 2)\n",
        kImport, kRounds, floor, kLarge, grown, grown / floor);
    return 0;
}
