/*
 * Converts notifications between the struct, the JSON kept on the device and the map QML shows.
 * toJson() and fromJson() are a pair and must change together. Reading is strict on the id and the
 * date, which throw FormatError, and lenient on the rest, which falls back to defaults.
 */
#include "app_notification.h"

#include <limits>

#include "core/api/api_exception.h"
#include "core/json/json_numbers.h"
#include "core/time/instant_text.h"

namespace {
// Indexed by the enum's value, so the order must match NotifType: prospect is 3, and so is its
// name here. A new kind goes at the same place in both.
const QStringList kTypeNames{QStringLiteral("reservation"), QStringLiteral("devis"), QStringLiteral("pos"),
                             QStringLiteral("prospect"),    QStringLiteral("lien"),  QStringLiteral("litige"),
                             QStringLiteral("systeme")};

[[noreturn]] void unreadable() {
    throw FormatError(QStringLiteral("Notifications enregistrées illisibles"));
}

// Ids were always written as text; a number is still an id when it is a
// whole 64-bit value. Anything else (a fraction, a figure beyond 64 bits) is
// unreadable rather than silently turned into another id.
QString requiredId(const QJsonValue &v) {
    if (v.isString() && !v.toString().isEmpty())
        return v.toString();
    // A stored 12 becomes "12", while 1.5 ends in unreadable().
    const JsonNumbers::Whole number =
        JsonNumbers::whole(v, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    if (number)
        return QString::number(*number);
    unreadable();
}

// Kept in local time, as it is written back: only an instant that writes
// back is taken.
QDateTime requiredDate(const QJsonValue &v) {
    const std::optional<QDateTime> d = InstantText::read(v.toString());
    // The type is tested too, since toString() turns a value that is not text into an empty
    // string.
    if (!v.isString() || !d)
        unreadable();
    return d->toLocalTime();
}

// Local wall-clock time to the millisecond, with no offset: 2026-03-05T14:07:09.500.
QString localIso(const QDateTime &d) {
    return d.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}
} // namespace

QString notifTypeName(NotifType type) {
    return kTypeNames.value(int(type), QStringLiteral("systeme"));
}

NotifType notifTypeFromName(const QString &name) {
    const qsizetype at = kTypeNames.indexOf(name);
    return at < 0 ? NotifType::systeme : NotifType(at);
}

AppNotification AppNotification::lue() const {
    AppNotification copy = *this;
    copy.lu = true;
    return copy;
}

QJsonObject AppNotification::toJson() const {
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("type"), notifTypeName(type)},
                  {QStringLiteral("titre"), titre},
                  {QStringLiteral("message"), message}};
    // The key is left out when there is no route, and fromJson() then leaves it unset.
    if (route)
        o.insert(QStringLiteral("route"), *route);
    o.insert(QStringLiteral("lu"), lu);
    o.insert(QStringLiteral("createdAt"), localIso(createdAt));
    return o;
}

AppNotification AppNotification::fromJson(const QJsonObject &o) {
    AppNotification n;
    n.id = requiredId(o.value(QStringLiteral("id")));
    // A missing type, or one that is not text, reads as systeme.
    n.type = notifTypeFromName(o.value(QStringLiteral("type")).toString(QStringLiteral("systeme")));
    n.titre = o.value(QStringLiteral("titre")).toString();
    n.message = o.value(QStringLiteral("message")).toString();
    if (o.value(QStringLiteral("route")).isString())
        n.route = o.value(QStringLiteral("route")).toString();
    n.lu = o.value(QStringLiteral("lu")).toBool(false);
    n.createdAt = requiredDate(o.value(QStringLiteral("createdAt")));
    return n;
}

// QML gets an empty string for a missing route, and the date as a QDateTime rather than text.
QVariantMap AppNotification::toVariant() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("type"), notifTypeName(type)},
            {QStringLiteral("titre"), titre},
            {QStringLiteral("message"), message},
            {QStringLiteral("route"), route.value_or(QString())},
            {QStringLiteral("lu"), lu},
            {QStringLiteral("createdAt"), createdAt}};
}

