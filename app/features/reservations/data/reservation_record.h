#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "app_export.h"
#include "core/offline/pending_write.h"

// The reservation record is the back end's JSON object, read by key; these
// are the readings every reservation screen shares: the status and its
// words and colours, the event types, dates, and the rows made from
// creations still waiting in the offline queue.
//
// Colours are names of AppColors' theme colours ("warning", "success",
// "textMuted", "error", "gold"), so a screen shows the theme in force.
namespace ReservationRecord {

inline const QString kOption = QStringLiteral("OPTION");
inline const QString kConfirme = QStringLiteral("CONFIRME");
inline const QString kTermine = QStringLiteral("TERMINE");
inline const QString kAnnule = QStringLiteral("ANNULE");
// The id of a row made from a queued creation starts with this.
inline const QString kPendingPrefix = QStringLiteral("pending_");
// The offline queue's kind for reservation creations.
inline const QString kQueueKind = QStringLiteral("reservation");

// The four statuses, in the order the status buttons offer them.
APP_EXPORT QStringList statuts();
// "statut" as text; a missing one is "OPTION".
APP_EXPORT QString statutOf(const QVariantMap &record);
// The list card's, the detail header's and the Infos tab's label: "Option",
// "Confirmé"…; any other text as it stands.
APP_EXPORT QString statutLabel(const QString &statut);
APP_EXPORT QString statutColor(const QString &statut);
// The shared calendar's own words ("Confirmée"…) and colours.
APP_EXPORT QString calendarStatutLabel(const QString &statut);
APP_EXPORT QString calendarStatutColor(const QString &statut);

// "mariage" → "Mariage"; a value outside the seven, as it stands.
APP_EXPORT QString typeLabel(const QString &type);
// The icon of the list card; the calendar-event icon for any other value.
APP_EXPORT QString typeIcon(const QString &type);
// [{code, label}] in the form's order.
APP_EXPORT QVariantList typeOptions();

// A date of the record as a local moment: only an ISO-8601 text counts, so
// a missing, empty or malformed value (or one of another kind) is absent.
APP_EXPORT std::optional<QDateTime> moment(const QVariant &value);
// A number of the record (an amount, a count); 0 when missing or not a number.
APP_EXPORT double number(const QVariant &value);
// A text of the record, or `fallback` when it is missing or not a text.
APP_EXPORT QString text(const QVariant &value, const QString &fallback = QStringLiteral("—"));

APP_EXPORT bool isPendingId(const QString &id);
// The list row of a queued creation (its id, "_pending", "à synchroniser"...).
APP_EXPORT QVariantMap pendingRow(const PendingWrite &write);
// The same, with what else the queued body says, for its detail page.
APP_EXPORT QVariantMap pendingRecord(const PendingWrite &write);

} // namespace ReservationRecord
