#include "app_library.h"
#include "main_window.h"
#include "runner_start.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    // QApplication rather than QGuiApplication: print and file dialogs are widgets.
    QApplication app(argc, argv);
    setUpApplication();

    MainWindow window;
    AppLibrary library;
    if (const int failed = startApplication(&library, &window))
        return failed;

    window.show();
    return QApplication::exec();
}
