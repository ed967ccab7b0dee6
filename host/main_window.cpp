#include "main_window.h"

MainWindow::MainWindow() {
    setTitle(QStringLiteral("Zelka Ridad"));
    setResizeMode(QQuickView::SizeRootObjectToView);
    resize(1280, 800);
    // Narrow enough for a small laptop split screen, still usable by the layouts.
    setMinimumSize(QSize(360, 480));
}
