#include "runner_start.h"

#include "app_library.h"
#include "generated_plugin_registrant.h"
#include "main_window.h"
#include "qt_translations.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int kAppLibraryMissing = 2;
constexpr int kAppStartFailed = 1;

} // namespace

void setUpApplication() {
    QApplication::setOrganizationName(QStringLiteral("Zelka"));
    QApplication::setApplicationName(QStringLiteral("Zelka Ridad"));
    // Lets the desktop match the window with the installed launcher and its icon.
    QApplication::setDesktopFileName(QStringLiteral("zelka-ridad"));
    QApplication::setQuitOnLastWindowClosed(true);
    installQtTranslations();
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
