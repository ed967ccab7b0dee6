// Cold start to the splash's first frame, and resident memory once the
// sign-in screen shows. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_startup
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

#include "core/platform/plugin_registry.h"
#include "generated_plugin_registrant.h"
#include "main/startup.h"

namespace {
// Milliseconds since this process was created, from the kernel's own clock.
double msSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = stat.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    const double up = uptime.readAll().split(' ').value(0).toDouble();
    return (up - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool hasNamed(QQuickItem *item, const QString &name) {
    if (item->objectName() == name)
        return true;
    for (QQuickItem *child : item->childItems())
        if (hasNamed(child, name))
            return true;
    return false;
}
} // namespace

int main(int argc, char *argv[]) {
    QTemporaryDir data;
    qputenv("ZELKA_DATA_DIR", data.path().toUtf8());
    QApplication app(argc, argv);
    RegisterGeneratedPlugins(
        [](const char *name, QObject *plugin) { PluginRegistry::instance().registerPlugin(name, plugin); });

    QQuickView view;
    view.resize(1280, 800);
    double firstFrame = -1;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [&] {
        if (firstFrame < 0)
            firstFrame = msSinceProcessStart();
    });
    Startup::run(&view);
    view.show();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!view.rootObject() || !hasNamed(view.rootObject(), QStringLiteral("loginScreen")))
            return;
        poll.stop();
        QTimer::singleShot(300, &app, [&] { // let the screen settle
            std::printf("cold start to the splash's first frame: %.0f ms\n", firstFrame);
            std::printf("resident memory with the sign-in screen shown: %.1f MiB\n", residentKb() / 1024.0);
            app.quit();
        });
    });
    poll.start(20);
    QTimer::singleShot(20000, &app, [&] {
        std::printf("the sign-in screen did not show\n");
        app.exit(1);
    });
    return app.exec();
}
