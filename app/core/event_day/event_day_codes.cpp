/*
 * Builds the text of staff, provider and ticket codes, sorts a scanned text by its prefix, and
 * takes a code apart again by relying on where the builders put the underscores.
 */
#include "event_day_codes.h"

#include <QRandomGenerator>

namespace EventDayCodes {

QString newMemberId(qint64 msSinceEpoch) {
    // With 1700000000000 and the draws 0, 4, 8, 2 the id is "17000000000000482"; bounded(9) leaves
    // 9 out.
    QString id = QString::number(msSinceEpoch);
    // Each of the four digits on its own, 0 to 8: the shape other devices
    // and printed badges already carry.
    for (int i = 0; i < 4; ++i)
        id.append(QChar(u'0' + QRandomGenerator::system()->bounded(9)));
    return id;
}

QString newMemberId() {
    return newMemberId(QDateTime::currentMSecsSinceEpoch());
}

QString staffCode(const QString &reservationId, const QString &memberId) {
    return kStaffPrefix + reservationId + u'_' + memberId;
}

QString providerCode(const QString &reservationId, const QString &memberId) {
    return kProviderPrefix + reservationId + u'_' + memberId;
}

QString ticketCode(const QString &reservationId, const QString &typeName, const QString &suffix) {
    QString word = typeName.toUpper();
    // Spaces alone are dropped: "Vip Gold" becomes "VIPGOLD".
    word.remove(u' ');
    return QStringLiteral("TKT_") + reservationId.left(8) + u'_' + word + u'_' + suffix;
}

Route routeOf(const QString &code) {
    if (code.startsWith(kStaffPrefix))
        return Route::Staff;
    if (code.startsWith(kProviderPrefix))
        return Route::Provider;
    return Route::Server;
}

Split split(const QString &code) {
    const QStringList parts = code.split(u'_');
    if (parts.size() < 3)
        return {};
    // "PERS_a_b_17" has four parts: the middle two join back to "a_b" and the key is "17". The
    // prefix is not checked here, so callers sort by routeOf.
    return {true, parts.mid(1, parts.size() - 2).join(u'_'), parts.last()};
}

QString localIsoText(const QDateTime &value) {
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace EventDayCodes
