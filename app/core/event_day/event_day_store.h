#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/app_export.h"
#include "core/providers/provider_container.h"
#include "event_day_records.h"

// Where a reservation's event-day lists live: "personnel_<reservation id>"
// and "prestataires_<reservation id>", each a DeviceRecordList of the
// account, one record per person keyed by its member id. Adding, removing
// or changing a person is one durable commit of that person's row, so a tab
// that adds or rates never undoes an arrival the gate recorded meanwhile,
// and the gate never undoes the tab's change.
//
// The gate's check-in reads the list, then stamps the arrival (or the
// departure) in one commit that also takes the stamp's claim: a second
// writer that read the same state (another window, a second scan racing
// the first) finds the claim taken and goes on to the next step instead of
// writing the same arrival twice. The text of a scanned code is only ever
// data: it names a list and a member through the store's bound parameters.
class APP_EXPORT EventDayStore {
  public:
    enum class Kind { Personnel, Prestataires };

    static QString listKey(Kind kind, const QString &reservationId);

    // The records that read, in stored order; one that does not is left out
    // and stays stored as it is, so it never hides the others.
    static QCoro::Task<QList<PersonnelMembre>> loadPersonnel(QString account, QString reservationId);
    static QCoro::Task<QList<Prestataire>> loadPrestataires(QString account, QString reservationId);

    // Appends the person; nothing when one is already stored under its id.
    static QCoro::Task<void> addPersonnel(QString account, PersonnelMembre membre);
    static QCoro::Task<void> addPrestataire(QString account, Prestataire prestataire);
    // Removes every stored row with this id, with its check-in claims.
    static QCoro::Task<void> remove(QString account, Kind kind, QString reservationId, QString id);
    // Sets the given keys of providers' stored records, all in one commit,
    // keeping every other key (an arrival the gate recorded included).
    // Answers how many were still there.
    struct Change {
        QString id;
        QJsonObject keys;
    };
    static QCoro::Task<int> patchPrestataires(QString account, QString reservationId, QList<Change> changes);

    // What one staff or provider code did at the gate.
    struct CheckIn {
        enum class Outcome {
            Malformed,     // fewer than three parts
            NoReservation, // no list was ever kept for that reservation
            UnknownMember, // the list has nobody with that id or code
            Unreadable,    // the matched record cannot be read
            Arrival,
            Departure, // staff only
            AlreadyDone,
        };
        Outcome outcome = Outcome::Malformed;
        QJsonObject record; // the matched record as stored after the check-in
        QDateTime at;       // the arrival or departure recorded, or the earlier arrival
    };
    // `code` is the scanned text, whole; `now` the local time to record.
    static QCoro::Task<CheckIn> checkIn(QString account, Kind kind, QString code, QDateTime now);
};

// A reservation's staff (QList<PersonnelMembre>) and providers
// (QList<Prestataire>), by reservation id, in stored order; dropped when no
// screen watches them, and read again when the account changes.
APP_EXPORT extern const ProviderDef personnelProvider;
APP_EXPORT extern const ProviderDef prestatairesProvider;
