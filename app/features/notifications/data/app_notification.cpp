#include "app_notification.h"

#include <cmath>

#include "core/api/api_exception.h"

namespace {
const QStringList kTypeNames{QStringLiteral("reservation"), QStringLiteral("devis"), QStringLiteral("pos"),
                             QStringLiteral("prospect"),    QStringLiteral("lien"),  QStringLiteral("litige"),
                             QStringLiteral("systeme")};

[[noreturn]] void unreadable() {
    throw FormatError(QStringLiteral("Notifications enregistrées illisibles"));
}

// A stored number is read as a whole 64-bit value; anything else (a
// fraction, or beyond 64 bits, whose conversion would be undefined) is
// unreadable rather than silently turned into another id.
bool isWhole64(double d) {
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    return std::isfinite(d) && d == std::trunc(d) && d >= -kLimit && d < kLimit;
}

// Ids were always written as text; a number is still an id.
QString requiredId(const QJsonValue &v) {
    if (v.isString() && !v.toString().isEmpty())
        return v.toString();
    if (v.isDouble() && isWhole64(v.toDouble()))
        return QString::number(qint64(v.toDouble()));
    unreadable();
}

QDateTime requiredDate(const QJsonValue &v) {
    const QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (!v.isString() || !d.isValid())
        unreadable();
    return d.toLocalTime();
}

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
    if (route)
        o.insert(QStringLiteral("route"), *route);
    o.insert(QStringLiteral("lu"), lu);
    o.insert(QStringLiteral("createdAt"), localIso(createdAt));
    return o;
}

AppNotification AppNotification::fromJson(const QJsonObject &o) {
    AppNotification n;
    n.id = requiredId(o.value(QStringLiteral("id")));
    n.type = notifTypeFromName(o.value(QStringLiteral("type")).toString(QStringLiteral("systeme")));
    n.titre = o.value(QStringLiteral("titre")).toString();
    n.message = o.value(QStringLiteral("message")).toString();
    if (o.value(QStringLiteral("route")).isString())
        n.route = o.value(QStringLiteral("route")).toString();
    n.lu = o.value(QStringLiteral("lu")).toBool(false);
    n.createdAt = requiredDate(o.value(QStringLiteral("createdAt")));
    return n;
}

QVariantMap AppNotification::toVariant() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("type"), notifTypeName(type)},
            {QStringLiteral("titre"), titre},
            {QStringLiteral("message"), message},
            {QStringLiteral("route"), route.value_or(QString())},
            {QStringLiteral("lu"), lu},
            {QStringLiteral("createdAt"), createdAt}};
}

