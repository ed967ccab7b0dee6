// Cold start of the app to its first frame, and its resident memory once the
// sign-in screen shows, each as a ratio to a bare Qt Quick Controls Material
// window (bench_bare_window) started in the same run. Each round starts the
// bare window, then the app, as fresh processes; the first frame is timed
// from each launch; the figures are medians.
// Offscreen, then under Xvfb when it is installed:
//   build/bin/bench_startup [rounds]
// "--app" runs one start of the app itself, as the host does, and prints its
// figures.
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "app_library.h"
#include "bench_short.h"
#include "main_window.h"
#include "process_figures.h"
#include "runner_start.h"

namespace {

constexpr double kFrameGoal = 1.3;
constexpr double kMemoryGoal = 1.25;
const int kDefaultRounds = BenchShort::size(7, 1);
constexpr int kChildTimeoutMs = 30000;

bool hasNamed(QQuickItem *item, const QString &name) {
    if (item->objectName() == name)
        return true;
    for (QQuickItem *child : item->childItems())
        if (hasNamed(child, name))
            return true;
    return false;
}

// One start of the app through the host's own steps, in this process.
int runApp(int argc, char *argv[]) {
    QTemporaryDir data;
    qputenv("ZELKA_DATA_DIR", data.path().toUtf8());
    QGuiApplication app(argc, argv);
    setUpApplication();

    MainWindow window;
    FirstFrame firstFrame;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &app, [&] {
        if (!firstFrame.seen())
            firstFrame = FirstFrame::now();
    });
    AppLibrary library;
    if (const int failed = startApplication(&library, &window))
        return failed;
    window.show();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!firstFrame.seen() || !window.rootObject() ||
            !hasNamed(window.rootObject(), QStringLiteral("loginScreen")))
            return;
        poll.stop();
        QTimer::singleShot(kSettleMs, &app, [&] {
            printFigures(firstFrame, residentKb());
            app.quit();
        });
    });
    poll.start(10);
    QTimer::singleShot(20000, &app, [&] {
        std::fprintf(stderr, "l'écran de connexion ne s'est pas affiché\n");
        app.exit(1);
    });
    return app.exec();
}

struct Figures {
    double firstFrameMs = 0;
    double rssKb = 0;
};

// The first frame is timed from the moment the child is launched, on the
// monotonic clock both share.
std::optional<Figures> startOnce(const QString &program, const QStringList &arguments,
                                 const QProcessEnvironment &environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double launched = monotonicMs();
    process.start(program, arguments);
    if (!process.waitForFinished(kChildTimeoutMs) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() == 4 && fields[0] == "figures")
            return Figures{fields[3].toDouble() - launched, fields[2].toDouble()};
    }
    return std::nullopt;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Rounds of bare window then app, paired so that a busy moment of the
// machine weighs on both sides of a ratio.
bool measure(const QString &label, const QProcessEnvironment &environment, int rounds) {
    const QString folder = QCoreApplication::applicationDirPath();
    const QString bare = folder + QStringLiteral("/bench_bare_window");
    const QString self = QCoreApplication::applicationFilePath();
    QList<double> bareFrames, appFrames, frameRatios, bareRss, appRss, rssRatios;
    for (int i = 0; i < rounds; ++i) {
        const std::optional<Figures> floor = startOnce(bare, {}, environment);
        const std::optional<Figures> ours = startOnce(self, {QStringLiteral("--app")}, environment);
        if (!floor || !ours) {
            std::printf("%s: %s did not reach its first screen\n", qPrintable(label),
                        floor ? "the app" : "the bare window");
            return false;
        }
        bareFrames << floor->firstFrameMs;
        appFrames << ours->firstFrameMs;
        frameRatios << ours->firstFrameMs / floor->firstFrameMs;
        bareRss << floor->rssKb / 1024;
        appRss << ours->rssKb / 1024;
        rssRatios << ours->rssKb / floor->rssKb;
    }
    std::printf("%s, medians of %d rounds:\n", qPrintable(label), rounds);
    std::printf("  first frame: app %.0f ms, bare window %.0f ms, ratio %.2f (goal <= %.2f)\n",
                median(appFrames), median(bareFrames), median(frameRatios), kFrameGoal);
    std::printf("  resident memory at sign-in: app %.1f MiB, bare window %.1f MiB, ratio %.2f (goal <= %.2f)\n",
                median(appRss), median(bareRss), median(rssRatios), kMemoryGoal);
    std::fflush(stdout);
    return true;
}

// A private X server on a display nobody uses; stopped with the object.
class Xvfb {
  public:
    ~Xvfb() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }

    // The display's name (":N"), or empty when no server could be started.
    QString start(const QString &program) {
        for (int display = 90; display < 130; ++display) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
                continue;
            const QString name = QStringLiteral(":%1").arg(display);
            m_process.start(program, {name, QStringLiteral("-screen"), QStringLiteral("0"),
                                      QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                      QStringLiteral("tcp")});
            if (!m_process.waitForStarted())
                return {};
            if (waitForSocket(display))
                return name;
            m_process.kill(); // another server took the display meanwhile
            m_process.waitForFinished();
        }
        return {};
    }

  private:
    bool waitForSocket(int display) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
        for (int i = 0; i < 100; ++i) {
            if (m_process.state() == QProcess::NotRunning)
                return false;
            if (QFileInfo::exists(socket))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    QProcess m_process;
};

int runBenchmark(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kDefaultRounds;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    bool ok = measure(QStringLiteral("offscreen"), environment, rounds);

    const QString xvfbProgram = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfbProgram.isEmpty()) {
        std::printf("under Xvfb: not measured, Xvfb is not installed (Debian package xvfb)\n");
        return ok ? 0 : 1;
    }
    Xvfb xvfb;
    const QString display = xvfb.start(xvfbProgram);
    if (display.isEmpty()) {
        std::printf("under Xvfb: not measured, no X server could be started\n");
        return 1;
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    ok = measure(QStringLiteral("under Xvfb"), environment, rounds) && ok;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc > 1 && qstrcmp(argv[1], "--app") == 0)
        return runApp(argc, argv);
    return runBenchmark(argc, argv);
}
