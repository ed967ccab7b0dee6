#include "app_library.h"
#include "generated_plugin_registrant.h"
#include "main_window.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int kAppLibraryMissing = 2;
constexpr int kAppStartFailed = 1;

} // namespace

int main(int argc, char *argv[]) {
    // QApplication rather than QGuiApplication: print and file dialogs are widgets.
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zelka"));
    QApplication::setApplicationName(QStringLiteral("Zelka Ridad"));
    QApplication::setQuitOnLastWindowClosed(true);

    MainWindow window;

    AppLibrary library;
    QString error;
    if (!library.load(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return kAppLibraryMissing;
    }
    RegisterGeneratedPlugins(
        [&library](const char *name, QObject *plugin) { library.registerPlugin(name, plugin); });
    if (library.start(&window) != 0)
        return kAppStartFailed;

    window.show();
    return QApplication::exec();
}
