/*
 * Loads the library that sits beside the executable and forwards calls to its two C entry points.
 * load() looks both up through resolve() and keeps their addresses. registerPlugin() and start()
 * call through those addresses without a check, so load() must have returned true first.
 */
#include "app_library.h"

#include <QCoreApplication>

namespace {

const QString kFileName = QStringLiteral("libApp.so");

} // namespace

AppLibrary::AppLibrary() : m_library(QCoreApplication::applicationDirPath() + QLatin1Char('/') + kFileName) {}

bool AppLibrary::load(QString *error) {
    if (!m_library.load()) {
        *error = QStringLiteral("Impossible de charger la bibliothèque de l'application (%1) : %2")
                     .arg(kFileName, m_library.errorString());
        return false;
    }
    // Both lookups go into locals first, so when either symbol is missing neither member is
    // changed.
    QFunctionPointer registerPlugin = nullptr;
    QFunctionPointer start = nullptr;
    if (!resolve("zelka_register_plugin", &registerPlugin, error) ||
        !resolve("zelka_app_start", &start, error))
        return false;
    m_registerPlugin = reinterpret_cast<RegisterPluginFunction>(registerPlugin);
    m_start = reinterpret_cast<StartFunction>(start);
    return true;
}

bool AppLibrary::resolve(const char *symbol, QFunctionPointer *function, QString *error) {
    *function = m_library.resolve(symbol);
    if (*function)
        return true;
    *error = QStringLiteral("Fonction %1 introuvable dans la bibliothèque de l'application (%2) : %3")
                 .arg(QString::fromLatin1(symbol), kFileName, m_library.errorString());
    return false;
}

void AppLibrary::registerPlugin(const char *name, QObject *plugin) const {
    m_registerPlugin(name, plugin);
}

int AppLibrary::start(QQuickView *view) const {
    return m_start(view);
}
