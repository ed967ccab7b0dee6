// Large anonymous uploads against everyone else: 16 image uploads of 13 MB
// sent at once from 16 addresses to the local back end (so that no address
// runs out of its upload places), while another caller asks GET
// /app-version again and again. Printed: that caller's longest wait during
// each batch, against its longest wait with no upload (the floor, measured
// in the same run), and the processor time the server's event loop thread
// spent on each batch (goal: 0.3 s at most).
//   build/bin/bench_uploads [batches]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QEventLoop>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <pthread.h>

#include "bench_short.h"
#include "server.h"
#include "serverconfig.h"

using namespace zelka::server;

namespace {

constexpr int kUploads = 16;
constexpr qint64 kUploadBytes = 13'000'000;
constexpr int kProbeGapMs = 10;
const int kFloorMs = BenchShort::size(3000, 300);

// The server on a thread of its own, as it runs beside its clients, with a
// timer on that thread every millisecond: the longest gap between two of its
// ticks is the longest the event loop was held.
class ServerOnThread {
  public:
    ServerOnThread() : m_context(std::make_unique<QObject>()) {
        m_context->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            m_context.get(),
            [this]() {
                ServerConfig config;
                config.passwordIterations = 1000;
                m_server = new Server(config);
                m_started = m_server->start();
                m_port = m_server->port();
                pthread_getcpuclockid(pthread_self(), &m_clock);
                m_beat = new QTimer;
                m_beat->setTimerType(Qt::PreciseTimer);
                m_sinceBeat.start();
                QObject::connect(m_beat, &QTimer::timeout, m_beat, [this]() {
                    m_longestGapMs = std::max<qint64>(m_longestGapMs, m_sinceBeat.restart());
                });
                m_beat->start(1);
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerOnThread() {
        QMetaObject::invokeMethod(
            m_context.get(),
            [this]() {
                delete m_beat;
                delete m_server;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool started() const { return m_started; }
    quint16 port() const { return m_port; }
    // Processor time the server's thread has used so far, in milliseconds.
    double cpuMs() const {
        timespec t{};
        clock_gettime(m_clock, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }
    // The event loop's longest hold since the last call.
    qint64 takeLongestGapMs() { return m_longestGapMs.exchange(0); }

  private:
    QThread m_thread;
    std::unique_ptr<QObject> m_context;
    Server *m_server = nullptr;
    bool m_started = false;
    quint16 m_port = 0;
    clockid_t m_clock{};
    QTimer *m_beat = nullptr;
    QElapsedTimer m_sinceBeat;
    std::atomic<qint64> m_longestGapMs{0};
};

QByteArray uploadRequest(quint16 port) {
    const QByteArray boundary = "----zelkabench";
    QByteArray body = "--" + boundary +
                      "\r\nContent-Disposition: form-data; name=\"upload_preset\"\r\n\r\nzelka_menu\r\n--" +
                      boundary +
                      "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"photo.png\"\r\n"
                      "Content-Type: image/png\r\n\r\n\x89PNG\r\n\x1a\n";
    const QByteArray tail = "\r\n--" + boundary + "--\r\n";
    body += QByteArray(kUploadBytes - body.size() - tail.size(), 'x');
    body += tail;
    return "POST /v1_1/demo/image/upload HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
           "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Asks GET /app-version on one kept connection, a short gap between asks,
// until told to stop; the longest wait and how many asks were answered.
class Prober : public QThread {
  public:
    explicit Prober(quint16 port) : m_port(port) {}
    std::atomic_bool stop{false};
    double longestMs = 0;
    int answered = 0;
    bool failed = false;

  protected:
    void run() override {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        if (!socket.waitForConnected(5000)) {
            failed = true;
            return;
        }
        const QByteArray ask =
            "GET /api/v1/app-version?app=event HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) +
            "\r\n\r\n";
        while (!stop) {
            QElapsedTimer timer;
            timer.start();
            socket.write(ask);
            socket.waitForBytesWritten(60000);
            if (!readAnswer(socket)) {
                failed = true;
                return;
            }
            longestMs = std::max(longestMs, timer.nsecsElapsed() / 1e6);
            ++answered;
            QThread::msleep(kProbeGapMs);
        }
    }

  private:
    // One whole answer: its head, then Content-Length bytes.
    static bool readAnswer(QTcpSocket &socket) {
        QByteArray got;
        qsizetype headEnd = -1;
        qint64 length = -1;
        while (headEnd < 0 || got.size() < headEnd + 4 + length) {
            if (!socket.waitForReadyRead(60000))
                return false;
            got += socket.readAll();
            if (headEnd < 0 && (headEnd = got.indexOf("\r\n\r\n")) >= 0) {
                const qsizetype at = got.toLower().indexOf("content-length:");
                length =
                    at < 0 ? 0 : got.mid(at + 15, got.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            }
        }
        return true;
    }
    quint16 m_port;
};

// Sends the uploads at once and waits until each is answered (or dropped):
// how many got each status (0: none, the connection dropped).
QMap<int, int> sendBatch(quint16 port, const QByteArray &request) {
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    QMap<int, int> statuses;
    int done = 0;
    QEventLoop loop;
    for (int i = 0; i < kUploads; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket *socket = sockets.back().get();
        auto finish = [&, socket, counted = std::make_shared<bool>(false)]() {
            if (*counted)
                return;
            const QByteArray line = socket->readLine();
            if (socket->state() == QAbstractSocket::ConnectedState && !line.endsWith('\n'))
                return; // the status line is not whole yet
            *counted = true;
            ++statuses[line.split(' ').value(1).toInt()];
            if (++done == kUploads)
                loop.quit();
        };
        QObject::connect(socket, &QTcpSocket::connected, socket,
                         [socket, &request]() { socket->write(request); });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, finish);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, finish);
        QObject::connect(socket, &QTcpSocket::errorOccurred, socket, finish);
        // Each from an address of its own (the whole 127/8 block is local),
        // so that none is refused for its address's places.
        socket->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(10 + i)));
        socket->connectToHost(QStringLiteral("127.0.0.1"), port);
    }
    QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
    loop.exec();
    return statuses;
}

QString describe(const QMap<int, int> &statuses) {
    QStringList parts;
    for (auto it = statuses.begin(); it != statuses.end(); ++it)
        parts << QStringLiteral("%1 × %2")
                     .arg(it.value())
                     .arg(it.key() ? QString::number(it.key()) : QStringLiteral("none"));
    return parts.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int batches = argc > 1 ? std::max(1, atoi(argv[1])) : BenchShort::size(3, 1);
    ServerOnThread server;
    if (!server.started()) {
        std::printf("the server did not start\n");
        return 1;
    }
    const QByteArray request = uploadRequest(server.port());

    Prober floor(server.port());
    floor.start();
    QThread::msleep(kFloorMs);
    floor.stop = true;
    floor.wait();
    if (floor.failed || floor.answered == 0) {
        std::printf("the probe got no answer\n");
        return 1;
    }
    std::printf("uploads: GET /app-version alone, longest wait %.1f ms over %d asks\n", floor.longestMs,
                floor.answered);

    double worst = 0;
    double worstCpu = 0;
    for (int batch = 0; batch < batches; ++batch) {
        Prober probe(server.port());
        probe.start();
        QThread::msleep(50);
        const double cpuBefore = server.cpuMs();
        server.takeLongestGapMs();
        QElapsedTimer timer;
        timer.start();
        const QMap<int, int> statuses = sendBatch(server.port(), request);
        const double elapsed = timer.nsecsElapsed() / 1e6;
        const double cpu = server.cpuMs() - cpuBefore;
        probe.stop = true;
        probe.wait();
        if (probe.failed) {
            std::printf("the probe got no answer during batch %d\n", batch + 1);
            return 1;
        }
        worst = std::max(worst, probe.longestMs);
        worstCpu = std::max(worstCpu, cpu);
        std::printf("uploads: batch %d, answers %s in %.0f ms; GET /app-version longest wait "
                    "%.1f ms over %d asks (%.1fx alone); event loop thread %.0f ms of processor, event loop held "
                    "%lld ms at most\n",
                    batch + 1, qPrintable(describe(statuses)), elapsed, probe.longestMs, probe.answered,
                    probe.longestMs / floor.longestMs, cpu, qint64(server.takeLongestGapMs()));
    }
    std::printf("uploads: %d uploads of %.0f MB at once from %d addresses, longest wait of another caller "
                "%.1f ms against %.1f ms alone, ratio %.1f (goal: no wait over 300 ms); event loop thread "
                "%.0f ms of processor at most per batch (goal: 300 ms)\n",
                kUploads, kUploadBytes / 1e6, kUploads, worst, floor.longestMs, worst / floor.longestMs, worstCpu);
    return 0;
}
