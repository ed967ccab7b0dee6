#pragma once

#include <QLibrary>
#include <QString>

class QObject;
class QQuickView;

// The application library, loaded at run time from the program's folder.
// It exposes two C entry points: one receives the native plug-ins, the other
// builds the user interface into the main window.
class AppLibrary {
  public:
    AppLibrary();

    // On failure, *error holds a French message for the user.
    bool load(QString *error);

    void registerPlugin(const char *name, QObject *plugin) const;
    int start(QQuickView *view) const;

  private:
    using RegisterPluginFunction = void (*)(const char *, QObject *);
    using StartFunction = int (*)(QQuickView *);

    bool resolve(const char *symbol, QFunctionPointer *function, QString *error);

    // Never unloaded: the application owns objects whose code lives in it
    // until the process ends.
    QLibrary m_library;
    RegisterPluginFunction m_registerPlugin = nullptr;
    StartFunction m_start = nullptr;
};
