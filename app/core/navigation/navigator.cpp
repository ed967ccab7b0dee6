/*
 * Turns requests to open, replace or close a screen into signals, which an attached stack carries
 * out. Features register their screens in one shared name-to-file table, and a request looks its
 * name up there before it is signalled. The same singleton serves C++ and QML. It also remembers
 * the pages closed while under others, so that a way back can skip them.
 */
#include "navigator.h"

#include <QHash>
#include <QMetaProperty>
#include <QQuickItem>

#include "core/shell.h"

namespace {
const QString kModuleRoot = QStringLiteral("qrc:/qt/qml/Zelka/App/");

// A static inside a function is built at its first use, so features can register from their own
// static initialisers, whatever order those run in.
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
    // Without this the QML engine could take the instance as its own and delete it while C++ still
    // reaches it through instance().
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
    // Recorded even while no stack is attached, when the request itself is dropped.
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

void Navigator::close(QObject *held) {
    if (m_attached && held)
        emit closeRequested(held);
}

bool Navigator::holds(QObject *page, QObject *held) {
    // A null `held` would otherwise match every object property that is empty.
    if (!page || !held)
        return false;
    const QMetaObject *meta = page->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!(property.metaType().flags() & QMetaType::PointerToQObject))
            continue;
        if (property.read(page).value<QObject *>() == held)
            return true;
    }
    return false;
}

void Navigator::passOver(QObject *page) {
    // Pages destroyed since then read as null here; dropping them keeps the list from growing.
    m_passedOver.removeAll(nullptr);
    if (page && !m_passedOver.contains(page))
        m_passedOver.append(page);
}

QObject *Navigator::pageBelow(QObject *stack) const {
    if (!stack)
        return nullptr;
    const int depth = stack->property("depth").toInt();
    QObject *page = nullptr;
    // The top page is at depth - 1, so the search starts just under it: at depth 4 it tries 2,
    // then 1 if 2 was passed over. At depth 1 the loop does not run and the result is null.
    for (int index = depth - 2; index >= 0; --index) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(stack, "get", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        page = item;
        if (!m_passedOver.contains(page))
            break;
    }
    return page;
}

bool Navigator::retourPermis(QObject *formulaire) {
    // An object without a `saving` property reads as false, so it may be left.
    if (!formulaire || !formulaire->property("saving").toBool())
        return true;
    if (Shell *shell = Shell::instance())
        shell->showSnackTone(retourRefuse(), QStringLiteral("warning"), 3000);
    return false;
}

QString Navigator::retourRefuse() {
    return QStringLiteral("Enregistrement en cours : attendez la réponse avant de quitter.");
}
