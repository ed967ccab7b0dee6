// The floor of the start-up benchmark: a bare Qt Quick Controls window in the
// Material style, as large as the app's, with one label. bench_startup runs
// it beside the app; alone it prints its first frame and its memory.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

#include "process_figures.h"

namespace {
const QByteArray kWindow = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    title: "Fenêtre nue"
    Label { anchors.centerIn: parent; text: "Fenêtre nue" }
}
)";
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    FirstFrame firstFrame;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [&](QObject *object) {
        auto *window = qobject_cast<QQuickWindow *>(object);
        if (!window) {
            std::fprintf(stderr, "la fenêtre nue n'a pas pu être créée\n");
            app.exit(1);
            return;
        }
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
            if (firstFrame.seen())
                return;
            firstFrame = FirstFrame::now();
            QTimer::singleShot(kSettleMs, &app, [&] {
                printFigures(firstFrame, residentKb());
                app.quit();
            });
        });
    });
    engine.loadData(kWindow);
    QTimer::singleShot(20000, &app, [&] {
        std::fprintf(stderr, "la fenêtre nue n'a affiché aucune image\n");
        app.exit(1);
    });
    return app.exec();
}
