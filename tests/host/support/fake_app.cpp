// Stand-ins for the application library, used to check how Runner loads it.
// Built with FAKE_APP_WITH_ENTRY_POINTS: records the registered channels and
// reports them, with the window it was given, when started; start then fails
// on purpose so Runner exits without entering its event loop.
// Built without: a valid library that lacks the entry points.

#include <QObject>
#include <QQuickView>

#include <cstdio>

#ifdef FAKE_APP_WITH_ENTRY_POINTS

extern "C" Q_DECL_EXPORT void zelka_register_plugin(const char *name, QObject *plugin) {
    std::printf("plugin %s %s\n", name, plugin ? "object" : "null");
}

extern "C" Q_DECL_EXPORT int zelka_app_start(QQuickView *view) {
    std::printf("start %s %dx%d\n", qPrintable(view->title()), view->width(), view->height());
    std::fflush(stdout);
    return 3;
}

#else

extern "C" Q_DECL_EXPORT int fake_app_without_entry_points() {
    return 0;
}

#endif
