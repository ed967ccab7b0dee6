/*
 * Turns the back end's records into flat maps of French labels and tones for the screens, and
 * turns form input into the JSON bodies sent back. Records pass through the small readers at the
 * top (instants, fallback texts, whole counts) and the two status tables, so a missing field ends
 * as a default text, an empty day or 0. No state is kept that changes between calls, and the
 * functions can be called in any order.
 */
#include "booking_link_rules.h"

#include "core/json/json_numbers.h"
#include "core/time/back_end_time.h"

namespace BookingLinkRules {
namespace {
// Tries the form with milliseconds, then the plain ISO one. An empty text, or one that fits
// neither, gives an invalid QDateTime, which the caller has to test before use.
QDateTime readInstant(const QVariant &value) {
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!instant.isValid())
        instant = QDateTime::fromString(text, Qt::ISODate);
    return instant;
}

// The day is the one on this machine's clock, not the one written in the record:
// 2026-03-05T23:30:00Z reads as 06/03/2026 at UTC+1.
QString localDay(const QVariant &value) {
    const QDateTime instant = readInstant(value);
    return instant.isValid() ? instant.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The fallback stands in for a missing or null field only. An empty string that is present in the
// record comes back as it is.
QString textOr(const QVariantMap &record, const char *key, const QString &fallback) {
    const QVariant value = record.value(QLatin1String(key));
    return value.isValid() && !value.isNull() ? value.toString() : fallback;
}

// Counts arrive as JSON numbers; one that is not a whole count (a fraction,
// a figure beyond the integers) reads as none, as a missing one does.
qint64 wholeOf(const QVariant &value) {
    return JsonNumbers::whole(value, 0, JsonNumbers::kExactMax).valueOr(0);
}

// What a status shows as: the text and its tone come from the same entry, so the two cannot drift
// apart.
struct Status {
    QString label;
    QString tone;
};

// The comparison is exact and case-sensitive, on the back end's own words.
Status linkStatus(const QString &status) {
    if (status == QLatin1String("ACTIVE"))
        return {QStringLiteral("Actif"), QStringLiteral("success")};
    if (status == QLatin1String("USED"))
        return {QStringLiteral("Utilisé"), QStringLiteral("textMuted")};
    if (status == QLatin1String("DISABLED"))
        return {QStringLiteral("Désactivé"), QStringLiteral("error")};
    // Past its expiry: the customer's page no longer takes bookings.
    if (status == QLatin1String("EXPIRED"))
        return {QStringLiteral("Expiré"), QStringLiteral("textMuted")};
    // An unknown status is shown raw in the error tone, so a value added on the back end stays
    // visible instead of passing for a known one.
    return {status, QStringLiteral("error")};
}

Status depositStatus(const QString &status) {
    // Built at the first call and then shared by the later ones, as it never changes.
    static const QHash<QString, Status> known{
        {QStringLiteral("PENDING"), {QStringLiteral("En attente de paiement"), QStringLiteral("warning")}},
        {QStringLiteral("HELD"), {QStringLiteral("Détenu"), QStringLiteral("info")}},
        {QStringLiteral("RELEASED"), {QStringLiteral("Libéré"), QStringLiteral("success")}},
        {QStringLiteral("REFUNDED"), {QStringLiteral("Remboursé"), QStringLiteral("textMuted")}},
        {QStringLiteral("FAILED"), {QStringLiteral("Échoué"), QStringLiteral("error")}},
    };
    // An unknown status keeps its raw text here too, but in the warning tone.
    return known.value(status, Status{status, QStringLiteral("warning")});
}
} // namespace

// Replaces the outcome for an empty or zero amount with a request for the amount. Whatever else
// lireMontantSaisi answers goes back as it came.
NombreSaisi depositOf(const QString &text) {
    NombreSaisi read = lireMontantSaisi(text);
    if (read.vide() || read.valeur == 0)
        return {std::nullopt, QStringLiteral("Indiquez le montant de l'acompte.")};
    return read;
}

// The plural is a bare "s" after the word, so this only suits words that form it that way.
QString countLabel(qint64 count, const QString &word) {
    return QStringLiteral("%1 %2%3").arg(count).arg(word, count >= 2 ? QStringLiteral("s") : QString());
}

QVariantMap linkCard(const QVariantMap &record) {
    // A record without a status counts as ACTIVE, which also sets the card's `active` entry to
    // true.
    const QString status = textOr(record, "status", QStringLiteral("ACTIVE"));
    const Status shown = linkStatus(status);
    // Any mode other than SINGLE_USE, a missing one included, is labelled as reusable.
    const bool singleUse = record.value(QStringLiteral("mode")).toString() == QLatin1String("SINGLE_USE");
    return {
        {QStringLiteral("id"), record.value(QStringLiteral("id")).toString()},
        {QStringLiteral("nom"), textOr(record, "espaceNom", QStringLiteral("Espace"))},
        {QStringLiteral("status"), status},
        {QStringLiteral("statusLabel"), shown.label},
        {QStringLiteral("statusTone"), shown.tone},
        {QStringLiteral("views"),
         countLabel(wholeOf(record.value(QStringLiteral("viewCount"))), QStringLiteral("vue"))},
        {QStringLiteral("usages"),
         countLabel(wholeOf(record.value(QStringLiteral("usageCount"))), QStringLiteral("réservation"))},
        {QStringLiteral("modeLabel"),
         singleUse ? QStringLiteral("Usage unique") : QStringLiteral("Réutilisable")},
        {QStringLiteral("active"), status == QLatin1String("ACTIVE")},
    };
}

// The space and the mode are in every body; the other keys are left out when their entry is blank,
// not sent empty.
QJsonObject creationBody(const LinkDraft &draft) {
    QJsonObject body;
    body.insert(QStringLiteral("espaceId"), draft.espaceId);
    body.insert(QStringLiteral("mode"), draft.mode);
    // Trimmed before the test, so a name made of spaces counts as blank and is not sent.
    const QString nom = draft.clientNom.trimmed();
    if (!nom.isEmpty())
        body.insert(QStringLiteral("prefillClientNom"), nom);
    const QString tel = draft.clientTel.trimmed();
    if (!tel.isEmpty())
        body.insert(QStringLiteral("prefillClientTel"), tel);
    // A link expires at the end of its chosen day: sent as that day's
    // start, a link ending today was dead as soon as it was made.
    if (draft.expiry.isValid())
        body.insert(QStringLiteral("expiresAt"), BackEndTime::dayLastMomentUtc(draft.expiry));
    // The two deposit keys go together or not at all: a ticked box with an amount of 0 sends
    // neither.
    if (draft.depositAsked && draft.depositAmount > 0) {
        body.insert(QStringLiteral("requireDeposit"), true);
        body.insert(QStringLiteral("depositAmount"), draft.depositAmount);
    }
    return body;
}

// Day and month carry no leading zero here, unlike the dd/MM/yyyy of localDay.
QString expiryLabel(QDate day) {
    if (!day.isValid())
        return QStringLiteral("Expiration (optionnel)");
    return QStringLiteral("Expire le %1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QVariantMap depositCard(const QVariantMap &record) {
    // Without a status the deposit is taken as PENDING, so `held` is false.
    const QString status = textOr(record, "status", QStringLiteral("PENDING"));
    const Status shown = depositStatus(status);
    return {
        {QStringLiteral("id"), record.value(QStringLiteral("id")).toString()},
        {QStringLiteral("nom"), textOr(record, "clientNom", QStringLiteral("—"))},
        {QStringLiteral("statusLabel"), shown.label},
        {QStringLiteral("statusTone"), shown.tone},
        {QStringLiteral("amount"), record.value(QStringLiteral("amount")).toDouble()},
        // An unreadable date shows nothing rather than a wrong day.
        {QStringLiteral("date"), localDay(record.value(QStringLiteral("createdAt")))},
        {QStringLiteral("held"), status == QLatin1String("HELD")},
    };
}

QVariantMap occupationBanner(const QVariantMap &answer) {
    // A missing count reads as 0 and takes the branch below.
    const qint64 anomalies = wholeOf(answer.value(QStringLiteral("anomalies")));
    if (anomalies < 1)
        return {{QStringLiteral("ok"), true},
                {QStringLiteral("text"), QStringLiteral("Aucune anomalie détectée.")}};
    return {{QStringLiteral("ok"), false},
            {QStringLiteral("text"),
             QStringLiteral("%1 occupation(s) SANS réservation système — à vérifier.").arg(anomalies)}};
}

QVariantMap occupationTile(const QVariantMap &record) {
    const bool anomalie = record.value(QStringLiteral("anomalie")).toBool();
    QString title = record.value(QStringLiteral("espaceNom")).toString();
    const QString day = localDay(record.value(QStringLiteral("date")));
    // The separator comes with the day, so a record without a readable date shows the space's name
    // alone.
    if (!day.isEmpty())
        title += QStringLiteral(" · ") + day;
    // Read through two maps: without a reservation the inner map is empty and so is the reference.
    // The verdict uses it only when there is no anomaly.
    const QString reference =
        record.value(QStringLiteral("reservation")).toMap().value(QStringLiteral("reference")).toString();
    return {
        {QStringLiteral("id"), record.value(QStringLiteral("id")).toString()},
        {QStringLiteral("anomalie"), anomalie},
        {QStringLiteral("title"), title},
        {QStringLiteral("verdict"), anomalie ? QStringLiteral("⚠️ Aucune réservation système")
                                             : QStringLiteral("✅ Réservation ") + reference},
        {QStringLiteral("note"), record.value(QStringLiteral("note")).toString()},
    };
}

QJsonObject occupationBody(const QString &espaceId, QDate day, const QString &note) {
    QJsonObject body;
    body.insert(QStringLiteral("espaceId"), espaceId);
    // Noon UTC falls on the same calendar day in zones from UTC-12 to just under UTC+12. The day
    // is not tested here as it is in creationBody, so the caller passes a valid one.
    body.insert(QStringLiteral("date"), BackEndTime::dayNoonUtc(day));
    if (!note.trimmed().isEmpty())
        body.insert(QStringLiteral("note"), note.trimmed());
    return body;
}

} // namespace BookingLinkRules
