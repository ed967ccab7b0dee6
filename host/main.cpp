#include "app_library.h"
#include "main_window.h"
#include "runner_start.h"

#include <QGuiApplication>

int main(int argc, char *argv[]) {
    // The dialogs, Qt Widgets, run in the dialog program (zelka-dialogs):
    // this process never loads Qt Widgets.
    QGuiApplication app(argc, argv);
    setUpApplication();

    MainWindow window;
    AppLibrary library;
    if (const int failed = startApplication(&library, &window))
        return failed;

    window.show();
    return QGuiApplication::exec();
}
