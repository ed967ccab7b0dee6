#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"
#include "prospect.h"

// Where the prospects are kept: the account's own list "crm_prospects" on
// this device, one record per prospect. Saving or changing one prospect is
// one small commit of that record alone, so two changes made at once (two
// quick taps, two windows) never undo each other, and a long list is never
// rewritten.
namespace ProspectStore {
inline const QString kKey = QStringLiteral("crm_prospects");

// Every prospect, latest change first. One that cannot be read is left out
// and stays stored as it is: it never hides the others.
APP_EXPORT QCoro::Task<QList<Prospect>> load(QString account);
// Inserts or replaces the whole record.
APP_EXPORT QCoro::Task<void> enregistrer(QString account, Prospect prospect);
// Sets only the keys of `changes` (and `updatedAt`) on the stored record;
// false when no record has that id.
APP_EXPORT QCoro::Task<bool> modifier(QString account, QString id, ProspectChanges changes);
// The same with the record's keys as ProspectChanges::cles writes them.
APP_EXPORT QCoro::Task<bool> modifierCles(QString account, QString id, QJsonObject cles);
APP_EXPORT QCoro::Task<void> supprimer(QString account, QString id);

// Latest change first; equal instants in any order.
APP_EXPORT void ordonner(QList<Prospect> &list);
} // namespace ProspectStore

// The account's prospects (QList<Prospect>), read once and again after
// each change and when the account changes.
APP_EXPORT extern const ProviderDef prospectsProvider;
