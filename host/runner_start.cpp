#include "runner_start.h"

#include "app_library.h"
#include "generated_plugin_registrant.h"
#include "main_window.h"
#include "qt_translations.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QSemaphore>
#include <QThreadPool>

#include <cstdio>
#include <malloc.h>

namespace {

constexpr int kAppLibraryMissing = 2;
constexpr int kAppStartFailed = 1;

// Qt Quick packs small images (icons, the check box's tick) into one shared
// texture, 2048 x 1024 by default: 8 MiB that a machine without a graphics
// card (software OpenGL, remote desktops) keeps in the process's memory as
// soon as the first icon shows. The app's icons fill a small part of
// 512 x 512 (1 MiB); larger images get textures of their own as before. A
// size set by the user still wins.
void limitImageAtlas() {
    for (const char *name : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"})
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, "512");
}

// fontconfig's first look at the machine's fonts takes about 13 ms. The
// controls' style asks for the application font while the first screen's
// types load, so the first frame used to wait for it; asked here, on one of
// Qt's pool threads, it is done while the window is made and the app library
// loads.
QSemaphore &fontsRead() {
    static QSemaphore done;
    return done;
}

void readFontsMeanwhile() {
    QThreadPool::globalInstance()->start([] {
        QFontDatabase::families();
        fontsRead().release();
    });
    // The font database goes with the application object, whose end runs
    // this first: a start that fails at once does not pull it from under
    // the read.
    qAddPostRoutine([] { fontsRead().acquire(); });
}

// The program's threads (the engine's loader, the store's, Qt's pool) each
// allocate little, and mostly at start. Each would otherwise get a heap
// arena of its own, partly filled and never given back; in the main heap
// the same allocations take about 0.2 MiB less at the sign-in screen.
void shareOneHeap() {
    mallopt(M_ARENA_MAX, 1);
}

} // namespace

void setUpApplication() {
    shareOneHeap();
    QGuiApplication::setOrganizationName(QStringLiteral("Zelka"));
    QGuiApplication::setApplicationName(QStringLiteral("Zelka Ridad"));
    // Lets the desktop match the window with the installed launcher and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("zelka-ridad"));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    installQtTranslations();
    limitImageAtlas();
    readFontsMeanwhile();
}

int startApplication(AppLibrary *library, MainWindow *window) {
    QString error;
    if (!library->load(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return kAppLibraryMissing;
    }
    RegisterGeneratedPlugins(
        [library](const char *name, QObject *plugin) { library->registerPlugin(name, plugin); });
    if (library->start(window) != 0)
        return kAppStartFailed;
    return 0;
}
