/*
 * Turns the back end's promotion maps into the texts, tones and menu entries the screen shows, and
 * a filled-in draft into the JSON that creates a promotion. Reading goes through row(), which
 * takes its label from status() and lets that label decide the menu and the live flag. Writing
 * goes through creationBody(), which undoes the "type:id" joined by targetValue() and reads the
 * discount with the same discountOf() as preview(). Beyond the constant labels the functions share
 * no state, so they can be called in any order.
 */
#include "promotion_rules.h"

#include <QDateTime>
#include <QLocale>

#include "core/json/json_numbers.h"
#include "core/time/back_end_time.h"

namespace PromotionRules {
namespace {
// These are compared as well as shown: menuOf() tests for kEnded and row() for kLive, so status()
// must return these same constants.
const QString kLive = QStringLiteral("En cours");
const QString kEnded = QStringLiteral("Terminée");
const QString kSuspended = QStringLiteral("Suspendue");

// Only a real boolean true counts. QVariant::toBool() alone would also accept the number 1 or the
// text "true"; here those read as false, like a missing key.
bool isTrue(const QVariant &value) {
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// `label` must be the one status() gave for this same item. An ended promotion still has active
// true, so without the kEnded test it would offer "Suspendre"; with it, only "Supprimer" is left.
// A suspended one gets "Réactiver" and "Supprimer".
QStringList menuOf(const QVariantMap &item, const QString &label) {
    if (!isTrue(item.value(QStringLiteral("editable"))))
        return {};
    QStringList entries;
    if (label != kEnded)
        entries.append(isTrue(item.value(QStringLiteral("active"))) ? QStringLiteral("Suspendre")
                                                                    : QStringLiteral("Réactiver"));
    entries.append(QStringLiteral("Supprimer"));
    return entries;
}

QString footerOf(const QVariantMap &item) {
    const QString day = endDate(item.value(QStringLiteral("endsAt")));
    const QString countdown = item.value(QStringLiteral("countdown")).toString();
    // The two-argument arg() fills both places in one pass, so a "%2" inside the countdown text
    // would stay as it is.
    if (isTrue(item.value(QStringLiteral("live"))) && !countdown.isEmpty())
        return QStringLiteral("%1 · fin le %2").arg(countdown, day);
    return QStringLiteral("Fin le %1").arg(day);
}
} // namespace

// The order of the tests matters: live is looked at first, so "Terminée" is reached only by an
// item that is active and not live. An item with neither flag falls through to "Suspendue".
QVariantMap status(const QVariantMap &item) {
    if (isTrue(item.value(QStringLiteral("live"))))
        return {{QStringLiteral("label"), kLive}, {QStringLiteral("tone"), QStringLiteral("success")}};
    if (isTrue(item.value(QStringLiteral("active"))))
        return {{QStringLiteral("label"), kEnded}, {QStringLiteral("tone"), QStringLiteral("textMuted")}};
    return {{QStringLiteral("label"), kSuspended}, {QStringLiteral("tone"), QStringLiteral("warning")}};
}

// The status is worked out once and its label reused, so the badge, the menu and "live" cannot
// disagree. A missing "editable" gives both an empty menu and byTeam true.
QVariantMap row(const QVariantMap &item) {
    const QVariantMap shown = status(item);
    const QString label = shown.value(QStringLiteral("label")).toString();
    return {
        {QStringLiteral("id"), item.value(QStringLiteral("id")).toString()},
        {QStringLiteral("target"), item.value(QStringLiteral("targetLabel")).toString()},
        {QStringLiteral("statusLabel"), label},
        {QStringLiteral("statusTone"), shown.value(QStringLiteral("tone"))},
        {QStringLiteral("menu"), menuOf(item, label)},
        {QStringLiteral("preview"), item.value(QStringLiteral("preview")).toString()},
        {QStringLiteral("footer"), footerOf(item)},
        // A count that is not a whole one reads as none, as a missing one.
        {QStringLiteral("views"),
         JsonNumbers::whole(item.value(QStringLiteral("views")), 0, JsonNumbers::kExactMax).valueOr(0)},
        {QStringLiteral("byTeam"), !isTrue(item.value(QStringLiteral("editable")))},
        {QStringLiteral("live"), label == kLive},
        {QStringLiteral("active"), isTrue(item.value(QStringLiteral("active")))},
    };
}

QString endDate(const QVariant &endsAt) {
    const QDateTime instant = QDateTime::fromString(endsAt.toString(), Qt::ISODateWithMs);
    if (!instant.isValid())
        return {};
    // The day is taken after the change to local time: "2026-03-20T23:30:00Z" is 21 mars on a
    // device one hour ahead of UTC. The locale is fixed, so the device's language does not alter
    // the text.
    return QLocale(QLocale::French, QLocale::France)
        .toString(instant.toLocalTime().date(), QStringLiteral("d MMM yyyy"));
}

QString targetValue(const QVariantMap &target) {
    return target.value(QStringLiteral("type")).toString() + QLatin1Char(':') +
           target.value(QStringLiteral("id")).toString();
}

QString targetLabel(const QVariantMap &target) {
    QString label = target.value(QStringLiteral("label")).toString();
    const QString zone = target.value(QStringLiteral("zone")).toString();
    if (!zone.isEmpty())
        label += QStringLiteral(" — ") + zone;
    // A target without an "online" flag is labelled as hidden too.
    if (!isTrue(target.value(QStringLiteral("online"))))
        label += QStringLiteral(" (masqué sur Zelka)");
    return label;
}

QVariantList targetOptions(const QVariantList &targets) {
    QVariantList options;
    for (const QVariant &target : targets)
        options.append(QVariantMap{{QStringLiteral("value"), targetValue(target.toMap())},
                                   {QStringLiteral("label"), targetLabel(target.toMap())}});
    return options;
}

// Cuts at the first colon, so "a:b:c" gives "a" and "b:c"; the type itself must therefore hold
// none. Without a colon the whole text is the type and the id is empty.
std::pair<QString, QString> splitTarget(const QString &value) {
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {value, QString()};
    return {value.left(colon), value.mid(colon + 1)};
}

QStringList titleOptions(const QStringList &titles) {
    return titles.isEmpty() ? QStringList{QStringLiteral("Offre spéciale")} : titles;
}

QString initialTitle(const QStringList &titles) {
    const QString weekend = QStringLiteral("Offre week-end");
    if (titles.contains(weekend))
        return weekend;
    // titleOptions() never returns an empty list, which constFirst() requires.
    return titleOptions(titles).constFirst();
}

NombreSaisi discountOf(const QString &text) {
    // A discount of nothing or of everything is no offer: the back end's bounds.
    return lireNombreSaisi(text, 99, 1);
}

QString preview(const QString &discount, const QString &title, const QString &conditions) {
    QString text = QStringLiteral("🏷️ ");
    // A discount that is empty or refused is left out: "20" with "Offre week-end" and " samedi "
    // gives "🏷️ −20 % · Offre week-end (samedi)", while "150" starts directly with the title.
    if (const auto pct = discountOf(discount).valeur)
        text += QStringLiteral("−%1 % · ").arg(*pct);
    text += title;
    if (!conditions.trimmed().isEmpty())
        text += QStringLiteral(" (") + conditions.trimmed() + QLatin1Char(')');
    return text;
}

QJsonObject creationBody(const Draft &draft) {
    const auto [type, id] = splitTarget(draft.target);
    QJsonObject body;
    body.insert(QStringLiteral("targetType"), type);
    body.insert(QStringLiteral("targetId"), id);
    body.insert(QStringLiteral("title"), draft.title);
    // The key is absent when there is no valid discount. A refused one is dropped without a word
    // here, so the caller has to check discountOf().erreur beforehand.
    if (const auto pct = discountOf(draft.discount).valeur)
        body.insert(QStringLiteral("discountPct"), *pct);
    body.insert(QStringLiteral("conditions"), draft.conditions.trimmed());
    body.insert(QStringLiteral("endsAt"), BackEndTime::dayEndUtc(draft.endDay));
    return body;
}

} // namespace PromotionRules
