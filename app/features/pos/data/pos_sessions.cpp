#include "pos_sessions.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/storage/preferences.h"

namespace {
const QString kSessionsKey = QStringLiteral("pos_sessions_en_cours");
}

PosSessions *PosSessions::instance() {
    static PosSessions *sessions = new PosSessions();
    return sessions;
}

PosSessions *PosSessions::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void PosSessions::setConnecte(bool connecte) {
    if (connecte == m_connecte)
        return;
    m_connecte = connecte;
    emit changed();
}

QCoro::Task<void> PosSessions::load() {
    if (m_loaded)
        co_return;
    m_loaded = true;
    try {
        const std::optional<QString> stored = co_await Preferences::instance().getString(kSessionsKey);
        if (stored)
            m_sessions = QJsonDocument::fromJson(stored->toUtf8()).object().toVariantMap();
    } catch (...) {
    }
    emit changed();
}

QCoro::Task<void> PosSessions::vider() {
    m_connecte = false;
    m_sessions.clear();
    m_hidden.clear();
    emit changed();
    try {
        co_await Preferences::instance().remove(kSessionsKey);
    } catch (...) {
    }
}
