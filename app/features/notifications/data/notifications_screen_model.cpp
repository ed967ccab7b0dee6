/*
 * Backs the notifications page: it exposes the history as rows ready for display and carries out
 * the page's actions. The constructor watches notificationsProvider, and each change of its entry
 * is relayed as changed(), after which rows() builds the list anew with tone, icon and age added.
 * Actions go to NotificationsNotifier without waiting, so their effect comes back through that
 * same watch. The push test runs apart from this, as a coroutine that ends in a report.
 */
#include "notifications_screen_model.h"

#include <QJsonObject>

#include "core/api/api_exception.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "notification_routes.h"
#include "notifications_notifier.h"
#include "push_service.h"

namespace {
// Names of a colour tone and an icon, handed to QML as text in each row.
struct KindLook {
    const char *tone;
    const char *icon;
};

// In NotifType order.
const KindLook kLooks[] = {
    {"info", "calendar_check"}, {"success", "document"}, {"gold", "point_of_sale"}, {"warning", "funnel"},
    {"gold", "link_add"},       {"error", "gavel"},      {"textMuted", "info"},
};

// Fire and forget, but never let a failure escape unseen.
QCoro::Task<void> quietly(QCoro::Task<void> task) {
    try {
        // The task is a by-value parameter, so it lives in this coroutine's frame until it
        // finishes. Awaiting it inside the try brings its exception here, where it is dropped: the
        // page gets no error from a failed action.
        co_await std::move(task);
    } catch (...) {
    }
}
} // namespace

NotificationsScreenModel::NotificationsScreenModel(QObject *parent)
    : QObject(parent), m_container(ProviderContainer::current()) {
    // Without a container m_watch stays null, which is why the getters below test it; the page
    // then reads as loading, with no rows.
    if (!m_container)
        return;
    m_watch = m_container->watch(notificationsProvider, {}, this);
    connect(m_watch->entry(), &ProviderEntry::changed, this, &NotificationsScreenModel::changed);
}

bool NotificationsScreenModel::loading() const {
    // True for the first read alone: once a value exists, a refresh keeps the rows on screen
    // instead of going back to the loading state.
    return !m_watch || (m_watch->entry()->loading() && !m_watch->entry()->hasValue());
}

bool NotificationsScreenModel::hasError() const {
    // An error after a good read is likewise not reported here, since the earlier rows can still
    // be shown.
    return m_watch && m_watch->entry()->hasError() && !m_watch->entry()->hasValue();
}

QString NotificationsScreenModel::error() const {
    return m_watch ? m_watch->entry()->error() : QString();
}

QVariantList NotificationsScreenModel::rows() const {
    if (!m_watch || !m_watch->entry()->hasValue())
        return {};
    // Taken once so that all rows are aged against the same instant. The ages are fixed at this
    // call and move on when rows() is read again.
    const QDateTime now = QDateTime::currentDateTime();
    QVariantList out;
    for (const QVariant &v : m_watch->entry()->value().toList()) {
        QVariantMap row = v.toMap();
        const NotifType type = notifTypeFromName(row.value(QStringLiteral("type")).toString());
        row.insert(QStringLiteral("tone"), toneOf(type));
        row.insert(QStringLiteral("icon"), iconOf(type));
        row.insert(QStringLiteral("when"),
                   relativeTime(row.value(QStringLiteral("createdAt")).toDateTime(), now));
        out.append(row);
    }
    return out;
}

void NotificationsScreenModel::open(const QString &id) {
    if (!m_container)
        return;
    auto *notifier = m_container->notifier<NotificationsNotifier>();
    // Marking as read does not wait for storage and does not depend on the route, so an item that
    // leads nowhere is still marked.
    quietly(notifier->marquerLu(id));
    for (const QVariant &v : m_watch->entry()->value().toList()) {
        const QVariantMap row = v.toMap();
        if (row.value(QStringLiteral("id")).toString() != id)
            continue;
        // An empty or unknown route gives no target, and the tap then opens nothing.
        if (const auto target = NotificationRoutes::target(row.value(QStringLiteral("route")).toString()))
            NotificationRoutes::open(*target);
        return;
    }
}

void NotificationsScreenModel::markAllRead() {
    if (m_container)
        quietly(m_container->notifier<NotificationsNotifier>()->marquerToutLu());
}

void NotificationsScreenModel::clearAll() {
    if (m_container)
        quietly(m_container->notifier<NotificationsNotifier>()->vider());
}

void NotificationsScreenModel::testPush() {
    // The flag keeps a second tap from sending another test while one is running.
    if (m_container && !m_testRunning)
        runPushTest();
}

QCoro::Task<void> NotificationsScreenModel::runPushTest() {
    // The model can be destroyed while the server answers; self is checked after the await, before
    // any member is touched.
    QPointer<NotificationsScreenModel> self(this);
    m_testRunning = true;
    emit changed();
    Shell::instance()->showSnack(QStringLiteral("Envoi du test en cours…"), 2000);
    QString report;
    try {
        report = pushTestReport(co_await PushService::sendTestMessage(m_container));
    } catch (...) {
        // A failure becomes the report's text, so both outcomes reach the same signal below.
        report = QStringLiteral("Erreur : ") + failureText(std::current_exception());
    }
    if (!self)
        co_return;
    // Cleared before the report is emitted, so a handler of pushReportReady can start a new test.
    m_testRunning = false;
    emit changed();
    emit pushReportReady(report);
}

// Divisions drop the remainder: 150 s reads "Il y a 2 min", 3599 s "59 min", 3600 s "1 h". From 7
// days on (604800 s) the date itself is shown. A createdAt later than now gives a negative count
// and falls in the first case.
QString NotificationsScreenModel::relativeTime(const QDateTime &createdAt, const QDateTime &now) {
    const qint64 seconds = createdAt.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("À l'instant");
    if (seconds < 3600)
        return QStringLiteral("Il y a %1 min").arg(seconds / 60);
    if (seconds < 24 * 3600)
        return QStringLiteral("Il y a %1 h").arg(seconds / 3600);
    if (seconds < 7 * 24 * 3600)
        return QStringLiteral("Il y a %1 j").arg(seconds / (24 * 3600));
    return createdAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

QString NotificationsScreenModel::pushTestReport(const QJsonValue &answer) {
    // Absent fields or an answer that is not an object fall back to defaults: an empty message,
    // "NON configuré" and 0 devices. The empty strings in the list become blank lines when joined.
    const QJsonObject o = answer.toObject();
    QStringList lines;
    lines << o.value(QStringLiteral("message")).toString() << QString();
    lines << QStringLiteral("Firebase serveur : ") + (o.value(QStringLiteral("firebaseReady")).toBool()
                                                          ? QStringLiteral("configuré ✅")
                                                          : QStringLiteral("NON configuré ❌"));
    lines
        << QStringLiteral("Appareils enregistrés : %1").arg(o.value(QStringLiteral("deviceTokens")).toInt(0));
    if (o.value(QStringLiteral("ok")).toBool())
        lines << QString()
              << QStringLiteral(
                     "Si le push n'arrive pas, vérifie que les variables FIREBASE_* pointent vers « "
                     "zelka-event ».");
    return lines.join(QLatin1Char('\n'));
}

QString NotificationsScreenModel::toneOf(NotifType type) {
    // The enum's value is the index, so 2 gives "gold". A NotifType added or moved needs its row
    // in kLooks at the same position, for iconOf() too.
    return QString::fromLatin1(kLooks[int(type)].tone);
}

QString NotificationsScreenModel::iconOf(NotifType type) {
    return QString::fromLatin1(kLooks[int(type)].icon);
}
