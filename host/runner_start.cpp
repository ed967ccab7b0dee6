#include "runner_start.h"

#include "app_library.h"
#include "generated_plugin_registrant.h"
#include "main_window.h"
#include "qt_translations.h"

#include <QGuiApplication>

#include <cstdio>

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

} // namespace

void setUpApplication() {
    QGuiApplication::setOrganizationName(QStringLiteral("Zelka"));
    QGuiApplication::setApplicationName(QStringLiteral("Zelka Ridad"));
    // Lets the desktop match the window with the installed launcher and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("zelka-ridad"));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    installQtTranslations();
    limitImageAtlas();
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
