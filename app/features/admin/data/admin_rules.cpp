/*
 * Turns the back end's loosely typed answers into the texts, chips, cards and links of the
 * administration screens. Nothing is kept between calls, and the result depends on the argument,
 * plus the device's time zone for localDateTime. Two local helpers carry the common cases: text()
 * makes missing and null values an empty string, and parsed() makes an unreadable date an invalid
 * one. The public methods then choose what an empty result means, such as a fallback word, a
 * hidden line or a chip left out.
 */
#include "admin_rules.h"

#include <QDateTime>
#include <QJsonValue>
#include <cmath>
#include <cstdlib>

#include "core/json/json_numbers.h"
#include "core/services/documents/whatsapp.h"
#include "core/theme/formats.h"

namespace {
QString text(const QVariant &v) {
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Tries the strictest reading first and ends with the day alone. "2024-03-05 soon" fails both ISO
// forms, then its first ten characters give 5 March 2024 at midnight, so a date-and-time line
// would show 00:00.
QDateTime parsed(const QVariant &iso) {
    const QString s = text(iso).trimmed();
    if (s.isEmpty())
        return {};
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    return dt;
}
} // namespace

// Trimming the joined name removes the space left when one half is missing, and leaves nothing
// when both are, which is what lets the e-mail take over.
QString AdminRules::displayName(const QVariant &user, const QString &fallback) {
    const QVariantMap u = user.toMap();
    const QString name =
        (text(u.value(QStringLiteral("firstName"))) + u' ' + text(u.value(QStringLiteral("lastName"))))
            .trimmed();
    if (!name.isEmpty())
        return name;
    const QString email = text(u.value(QStringLiteral("email")));
    return email.isEmpty() ? fallback : email;
}

QVariantList AdminRules::grouped(const QVariant &items) {
    // A QHash has no stable order, so the order of first appearance is kept apart. Items of groups
    // B, A, B and none come out as B with two items, A with one and Autres with one.
    QStringList order;
    QHash<QString, QVariantList> groups;
    for (const QVariant &item : items.toList()) {
        QString group = text(item.toMap().value(QStringLiteral("group")));
        if (group.isEmpty())
            group = QStringLiteral("Autres");
        if (!groups.contains(group))
            order.append(group);
        groups[group].append(item);
    }
    QVariantList out;
    for (const QString &group : order)
        out.append(
            QVariantMap{{QStringLiteral("group"), group}, {QStringLiteral("items"), groups.value(group)}});
    return out;
}

// Only a setting whose type is "number" is reformatted. "5000" is grouped by thousands, while
// "1.5" fails the whole-number reading and is returned as written.
QString AdminRules::settingValue(const QVariant &setting) {
    const QVariantMap map = setting.toMap();
    const QVariant value = map.value(QStringLiteral("value"));
    const QString written = text(value);
    if (text(map.value(QStringLiteral("type"))) != u"number")
        return written;
    bool whole = false;
    const qlonglong n = written.trimmed().toLongLong(&whole);
    // Past 2^53 a double no longer holds every whole number: shown as stored.
    if (!whole || std::llabs(n) > (1LL << 53))
        return written;
    return Formats::number(double(n));
}

// The parsed value keeps the offset it was written with, so "2024-03-05T23:30:00Z" shows
// 05/03/2024 · 23:30 on any device.
QString AdminRules::dateTimeAsWritten(const QVariant &iso) {
    const QDateTime dt = parsed(iso);
    return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy · HH:mm")) : QString();
}

QString AdminRules::dateAsWritten(const QVariant &iso) {
    const QDateTime dt = parsed(iso);
    return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// On a device one hour ahead of UTC, "2024-03-05T23:30:00Z" becomes 06/03/2024 · 00:30: the day
// can change as well as the hour. A text without an offset is already taken as local time and
// stays the same.
QString AdminRules::localDateTime(const QVariant &iso) {
    const QDateTime dt = parsed(iso);
    return dt.isValid() ? dt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy · HH:mm")) : QString();
}

// Codes are matched exactly, capitals included. An unknown code is shown as it came, so a new
// action of the back end stays readable before it gets a title here.
QString AdminRules::actionTitle(const QVariant &action) {
    const QString a = text(action);
    if (a == u"CREATE")
        return QStringLiteral("Création");
    if (a == u"UPDATE")
        return QStringLiteral("Modification");
    if (a == u"DELETE")
        return QStringLiteral("Suppression");
    if (a == u"LOGIN")
        return QStringLiteral("Connexion");
    if (a == u"ADMIN_IMPERSONATE")
        return QStringLiteral("Impersonation admin");
    return a.isEmpty() ? QStringLiteral("Action") : a;
}

// Tests the same codes as actionTitle, so a code added to one belongs in the other too; otherwise
// its entry keeps the clock.
QString AdminRules::actionIcon(const QVariant &action) {
    const QString a = text(action);
    if (a == u"CREATE")
        return QStringLiteral("add");
    if (a == u"UPDATE")
        return QStringLiteral("edit");
    if (a == u"DELETE")
        return QStringLiteral("delete");
    if (a == u"LOGIN")
        return QStringLiteral("arrow_in");
    if (a == u"ADMIN_IMPERSONATE")
        return QStringLiteral("eye");
    return QStringLiteral("clock");
}

QString AdminRules::activityLine(const QVariant &entry) {
    const QVariantMap e = entry.toMap();
    QStringList parts;
    const QString type = text(e.value(QStringLiteral("entityType")));
    if (!type.isEmpty())
        parts.append(type);
    const QVariant user = e.value(QStringLiteral("user"));
    // A null user, or one given as a bare id, is not a map and adds no part to the line.
    if (user.typeId() == QMetaType::QVariantMap)
        parts.append(displayName(user));
    return parts.join(QStringLiteral(" · "));
}

// A missing or unknown status reads as still to be handled, so a request is not hidden behind a
// finished-looking chip.
QVariantMap AdminRules::requestStatus(const QVariant &status) {
    const QString s = text(status);
    const auto chip = [](const char *t, const char *tone) {
        return QVariantMap{{QStringLiteral("text"), QString::fromUtf8(t)},
                           {QStringLiteral("tone"), QString::fromUtf8(tone)}};
    };
    if (s == u"added")
        return chip("Ajouté", "success");
    if (s == u"contacted")
        return chip("Contacté", "info");
    if (s == u"rejected")
        return chip("Refusé", "error");
    return chip("À traiter", "warning");
}

qint64 AdminRules::count(const QVariant &value) {
    // A count is whole and never negative: any other value reads as none.
    return JsonNumbers::whole(value, 0, JsonNumbers::kExactMax).valueOr(0);
}

// Text that is not a number already reads as 0; this also turns NaN and infinity into 0, so they
// cannot reach the money format. Negative amounts are kept.
double AdminRules::amount(const QVariant &value) {
    const double d = value.toDouble();
    return std::isfinite(d) ? d : 0.0;
}

// Members and bookings are shown even at zero, the other two only above it: 3 members, 0 bookings
// and 2 apartments give "3 membre(s)", "0 réservation(s)" and "2 logement(s)".
QStringList AdminRules::organisationChips(const QVariant &org) {
    const QVariantMap o = org.toMap();
    QStringList chips{
        QString::number(count(o.value(QStringLiteral("members")))) + QStringLiteral(" membre(s)"),
        QString::number(count(o.value(QStringLiteral("bookings")))) + QStringLiteral(" réservation(s)")};
    if (const qint64 n = count(o.value(QStringLiteral("apartments"))); n > 0)
        chips.append(QString::number(n) + QStringLiteral(" logement(s)"));
    if (const qint64 n = count(o.value(QStringLiteral("residences"))); n > 0)
        chips.append(QString::number(n) + QStringLiteral(" résidence(s)"));
    return chips;
}

QStringList AdminRules::detailChips(const QVariant &detail) {
    const QVariantMap d = detail.toMap();
    // The detail carries the memberships themselves, so members are counted from the list's
    // length, whereas bookings and apartments come as ready counts.
    QStringList chips{QString::number(d.value(QStringLiteral("memberships")).toList().size()) +
                          QStringLiteral(" membre(s)"),
                      QString::number(count(d.value(QStringLiteral("bookingsCount")))) +
                          QStringLiteral(" réservation(s)")};
    if (const qint64 n = count(d.value(QStringLiteral("apartmentsCount"))); n > 0)
        chips.append(QString::number(n) + QStringLiteral(" logement(s)"));
    for (const char *key : {"city", "type"})
        if (const QString t = text(d.value(QLatin1String(key))); !t.isEmpty())
            chips.append(t);
    return chips;
}

// A missing section becomes an empty map, so its cards show zero and the six cards keep their
// number and order.
QVariantList AdminRules::overviewCards(const QVariant &overview) {
    const QVariantMap o = overview.toMap();
    const QVariantMap totals = o.value(QStringLiteral("totals")).toMap();
    const QVariantMap recent = o.value(QStringLiteral("last30Days")).toMap();
    const QVariantMap finances = o.value(QStringLiteral("finances")).toMap();
    const auto n = [](const QVariant &v) { return Formats::number(double(count(v))); };
    const auto card = [](const char *label, const QString &value, const char *icon, bool highlight) {
        return QVariantMap{{QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("icon"), QString::fromUtf8(icon)},
                           {QStringLiteral("highlight"), highlight}};
    };
    return {card("Organisations", n(totals.value(QStringLiteral("organizations"))), "building", false),
            card("Utilisateurs", n(totals.value(QStringLiteral("users"))), "group", false),
            card("Membres actifs", n(totals.value(QStringLiteral("activeMembers"))), "person", false),
            card("Nouveaux (30j)",
                 n(recent.value(QStringLiteral("newOrganizations"))) + QStringLiteral(" org · ") +
                     n(recent.value(QStringLiteral("newUsers"))) + QStringLiteral(" u"),
                 "bar_chart", false),
            card("Chiffre d'affaires", Formats::money(amount(finances.value(QStringLiteral("totalRevenue")))),
                 "wallet", false),
            card("Commission", Formats::money(amount(finances.value(QStringLiteral("commissionEarned")))),
                 "savings", true)};
}

// The name is trimmed before the test, so a blank one gives "Bonjour, merci…" without a stray
// space. WhatsApp shows text between asterisks in bold.
QString AdminRules::contactText(const QVariant &request) {
    const QString name = text(request.toMap().value(QStringLiteral("name"))).trimmed();
    return QStringLiteral("Bonjour") + (name.isEmpty() ? QString() : u' ' + name) +
           QStringLiteral(", merci pour votre demande d'accès à *Zelka Ridad*. ");
}

QString AdminRules::contactUrl(const QVariant &request) {
    return whatsAppUrl(text(request.toMap().value(QStringLiteral("phone"))), contactText(request));
}

// A key whose text is blank stays in the result with an empty value, so a text the administrator
// erased is still part of the save.
QVariantMap AdminRules::landingContent(const QVariantMap &texts) {
    QVariantMap out;
    for (auto it = texts.begin(); it != texts.end(); ++it)
        out.insert(it.key(), it.value().toString().trimmed());
    return out;
}
