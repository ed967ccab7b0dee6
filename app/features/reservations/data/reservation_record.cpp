/*
 * Gives reservation statuses their words and colours, and turns writes still in the offline queue
 * into records shaped for display. The four label and colour lookups share one table through
 * wordsOf, each with its own fallback for an unknown status. pendingRow builds the short record
 * and pendingRecord adds the remaining details to it, so the two agree on the fields they share.
 */
#include "reservation_record.h"

#include <QTimeZone>

namespace ReservationRecord {

namespace {
// Two sets of words for one status: CONFIRME reads "Confirmé" in one and "Confirmée" in the
// calendar's, and ANNULE goes from "error" to "textMuted".
struct Words {
    const char *statut;
    const char *label;
    const char *calendarLabel;
    const char *color;
    const char *calendarColor;
};

// The calendar leaves cancelled reservations out; its word is kept for the
// card pill all the same.
const Words kStatuts[] = {
    {"OPTION", "Option", "Option", "warning", "warning"},
    {"CONFIRME", "Confirmé", "Confirmée", "success", "success"},
    {"TERMINE", "Terminé", "Terminée", "textMuted", "textMuted"},
    {"ANNULE", "Annulé", "Annulée", "error", "textMuted"},
};

// The match is exact, case included. The result points into the static table, or is null for an
// unknown status, which callers must test.
const Words *wordsOf(const QString &statut) {
    for (const Words &w : kStatuts)
        if (statut == QLatin1String(w.statut))
            return &w;
    return nullptr;
}

// Only a missing key gives the fallback; a JSON null present in the body comes out as a null
// value.
QVariant bodyValue(const QJsonObject &body, const char *key, const QVariant &fallback) {
    const QJsonValue value = body.value(QLatin1String(key));
    return value.isUndefined() ? fallback : value.toVariant();
}
} // namespace

QStringList statuts() {
    return {kOption, kConfirme, kTermine, kAnnule};
}

// A missing or null status counts as an option, but an empty string is returned as it is.
QString statutOf(const QVariantMap &record) {
    const QVariant statut = record.value(QStringLiteral("statut"));
    return statut.isValid() && !statut.isNull() ? statut.toString() : kOption;
}

// An unknown status is shown as received, so the user still sees something; its colour falls back
// to "textMuted".
QString statutLabel(const QString &statut) {
    const Words *w = wordsOf(statut);
    return w ? QString::fromUtf8(w->label) : statut;
}

QString statutColor(const QString &statut) {
    const Words *w = wordsOf(statut);
    return w ? QString::fromLatin1(w->color) : QStringLiteral("textMuted");
}

QString calendarStatutLabel(const QString &statut) {
    const Words *w = wordsOf(statut);
    return w ? QString::fromUtf8(w->calendarLabel) : statut;
}

QString calendarStatutColor(const QString &statut) {
    const Words *w = wordsOf(statut);
    return w ? QString::fromLatin1(w->calendarColor) : QStringLiteral("textMuted");
}

// Recognises the ids pendingRow makes by putting the prefix before the queued write's own id.
bool isPendingId(const QString &id) {
    return id.startsWith(kPendingPrefix);
}

QVariantMap pendingRow(const PendingWrite &write) {
    // A write without a body still gives a full row, each field taking its fallback.
    const QJsonObject body = write.body.value_or(QJsonObject());
    // Refused by the back end, it no longer waits for the network but for
    // the user: the list says so, and a tap opens it to be corrected.
    const bool refusee = write.refusal.has_value();
    // The status is an option whatever the body holds. The space's name is empty because the
    // form's body carries only its id, and a missing start is null rather than an invented date.
    return {
        {QStringLiteral("id"), kPendingPrefix + write.id},
        {QStringLiteral("_pending"), true},
        {QStringLiteral("_refusee"), refusee},
        {QStringLiteral("reference"),
         refusee ? QStringLiteral("refusée par le serveur") : QStringLiteral("à synchroniser")},
        {QStringLiteral("statut"), kOption},
        {QStringLiteral("client"),
         QVariantMap{{QStringLiteral("nom"), bodyValue(body, "clientNom", QStringLiteral("—"))}}},
        {QStringLiteral("espace"), QVariantMap{{QStringLiteral("nom"), QString()}}},
        {QStringLiteral("typeEvenement"), bodyValue(body, "typeEvenement", QString())},
        {QStringLiteral("nomEvenement"), bodyValue(body, "nomEvenement", QStringLiteral("—"))},
        {QStringLiteral("dateDebut"), bodyValue(body, "dateDebut", QVariant::fromValue(nullptr))},
        {QStringLiteral("montantTotal"), bodyValue(body, "montantTotal", 0)},
        {QStringLiteral("nbInvites"), bodyValue(body, "nbInvites", 0)},
    };
}

QVariantMap pendingRecord(const PendingWrite &write) {
    QVariantMap record = pendingRow(write);
    const QJsonObject body = write.body.value_or(QJsonObject());
    // toMap gives a copy, so the phone and e-mail added to it reach the record only through the
    // insert below.
    QVariantMap client = record.value(QStringLiteral("client")).toMap();
    if (body.contains(QStringLiteral("clientTelephone")))
        client.insert(QStringLiteral("telephone"), body.value(QStringLiteral("clientTelephone")).toVariant());
    if (body.contains(QStringLiteral("clientEmail")))
        client.insert(QStringLiteral("email"), body.value(QStringLiteral("clientEmail")).toVariant());
    record.insert(QStringLiteral("client"), client);
    // Copied only when present, so a reader can tell a deposit that was not given from one of 0.
    for (const char *key : {"espaceId", "dateFin", "acompteVerse", "notes"})
        if (body.contains(QLatin1String(key)))
            record.insert(QLatin1String(key), body.value(QLatin1String(key)).toVariant());
    return record;
}

} // namespace ReservationRecord
