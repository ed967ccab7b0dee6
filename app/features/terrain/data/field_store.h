#pragma once

#include <QDateTime>
#include <functional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"
#include "core/storage/device_record_list.h"
#include "field_records.h"

// Where field mode keeps its records: the account's own lists on this
// device, "incidents_all" and "sorties_materiel", one record per row.
//
// Adding a record is one row added, removing one is its rows removed: two
// records saved at the same moment (two windows, two quick taps) both land,
// since nobody rewrites a list read a moment earlier. A record that cannot
// be read is left where it is and skipped, so it never hides the others.
// Ids are the creation instant in milliseconds, handed out through one
// atomic counter per account, so two records never share one (a shared id
// would make one replace the other).
class APP_EXPORT FieldStore {
  public:
    static inline const QString kIncidentsKey = QStringLiteral("incidents_all");
    static inline const QString kSortiesKey = QStringLiteral("sorties_materiel");
    // The last instant handed out as an id.
    static inline const QString kLastInstantKey = QStringLiteral("terrain_dernier_instant");

    using Incidents = DeviceRecordList::Readable<IncidentItem>;
    using Sorties = DeviceRecordList::Readable<SortieMateriel>;

    static QCoro::Task<Incidents> loadIncidents(QString account);
    static QCoro::Task<Sorties> loadSorties(QString account);

    static QCoro::Task<IncidentItem> addIncident(QString account, IncidentFields fields);
    static QCoro::Task<SortieMateriel> addSortie(QString account, SortieFields fields);
    // Removes every stored incident with this id.
    static QCoro::Task<void> deleteIncident(QString account, QString id);

    // An instant, in milliseconds, later than every one handed out before
    // for this account: `now` unless that one is taken.
    static QCoro::Task<qint64> nextInstant(QString account, qint64 now);

    // The clock records are dated by (tests fix it).
    using Clock = std::function<QDateTime()>;
    static void setClock(Clock clock);
    static QDateTime now();
};

// The account's incidents (QList<IncidentItem>) and equipment departures
// (QList<SortieMateriel>), in stored order; reloaded when the account changes.
APP_EXPORT extern const ProviderDef incidentsProvider;
APP_EXPORT extern const ProviderDef sortiesProvider;
