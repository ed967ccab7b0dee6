#include "navigator.h"

#include <QHash>

#include "core/shell.h"

namespace {
const QString kModuleRoot = QStringLiteral("qrc:/qt/qml/Zelka/App/");

QHash<QString, QString> &screenFiles() {
    // Core's own page; every other screen is registered by its feature.
    static QHash<QString, QString> files{
        {QStringLiteral("PlaceholderPage"), QStringLiteral("core/ui/PlaceholderPage.qml")},
    };
    return files;
}
} // namespace

Navigator *Navigator::instance() {
    static Navigator *navigator = new Navigator();
    return navigator;
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void Navigator::setAttached(bool attached) {
    if (attached == m_attached)
        return;
    m_attached = attached;
    emit attachedChanged();
}

bool Navigator::registerScreen(const QString &screen, const QString &file) {
    screenFiles().insert(screen, file);
    return true;
}

bool Navigator::hasScreen(const QString &screen) const {
    return screenFiles().contains(screen);
}

QUrl Navigator::urlFor(const QString &screen) {
    const QString file = screenFiles().value(screen, screenFiles().value(QStringLiteral("PlaceholderPage")));
    return QUrl(kModuleRoot + file);
}

// A screen this version does not have shows as a placeholder, which takes
// only a title.
QVariantMap Navigator::propertiesFor(const QString &screen, const QVariantMap &properties) const {
    if (hasScreen(screen))
        return properties;
    return {{QStringLiteral("title"), properties.value(QStringLiteral("title"))}};
}

void Navigator::push(const QString &screen, const QVariantMap &properties) {
    m_lastRequest = QStringLiteral("push:") + screen;
    if (m_attached)
        emit pushRequested(urlFor(screen).toString(), propertiesFor(screen, properties));
}

void Navigator::replace(const QString &screen, const QVariantMap &properties) {
    m_lastRequest = QStringLiteral("replace:") + screen;
    if (m_attached)
        emit replaceRequested(urlFor(screen).toString(), propertiesFor(screen, properties));
}

void Navigator::replaceAll(const QString &screen, const QVariantMap &properties) {
    m_lastRequest = QStringLiteral("replaceAll:") + screen;
    if (m_attached)
        emit replaceAllRequested(urlFor(screen).toString(), propertiesFor(screen, properties));
}

void Navigator::pop() {
    if (m_attached)
        emit popRequested();
}

bool Navigator::retourPermis(QObject *formulaire) {
    if (!formulaire || !formulaire->property("saving").toBool())
        return true;
    if (Shell *shell = Shell::instance())
        shell->showSnackTone(retourRefuse(), QStringLiteral("warning"), 3000);
    return false;
}

QString Navigator::retourRefuse() {
    return QStringLiteral("Enregistrement en cours : attendez la réponse avant de quitter.");
}
