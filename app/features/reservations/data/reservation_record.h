#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "app_export.h"
#include "core/offline/pending_write.h"
#include "core/services/reservation_documents/reservation_map.h"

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

// The event types and the readings by key, shared with the contract and
// the quotes.
using ReservationMap::moment;
using ReservationMap::number;
using ReservationMap::text;
using ReservationMap::typeIcon;
using ReservationMap::typeLabel;
using ReservationMap::typeOptions;

APP_EXPORT bool isPendingId(const QString &id);
// The list row of a queued creation (its id, "_pending", "à synchroniser"...).
APP_EXPORT QVariantMap pendingRow(const PendingWrite &write);
// The same, with what else the queued body says, for its detail page.
APP_EXPORT QVariantMap pendingRecord(const PendingWrite &write);

} // namespace ReservationRecord
