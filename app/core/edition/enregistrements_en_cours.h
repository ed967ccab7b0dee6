#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"

struct ProviderDef;

// What one opening of a form changed: the keys of `edite` whose value is
// not the one `ouvert` (the record as the form opened on it) had, and as
// null each key `ouvert` had that `edite` no longer has (an emptied field).
// A form that edits a stored record sends only these: a value it merely
// showed, perhaps older than a save made meanwhile, never goes back over
// that save. Numbers compare by value (2000 and 2000.0 are one price).
APP_EXPORT QJsonObject champsModifies(const QJsonObject &ouvert, const QJsonObject &edite);

// The saves of stored records under way, the whole program over: a form
// opened on a record while one of its saves waits, runs, or is done but its
// list not yet read again, starts from the values being saved rather than
// from the list last read. A record is named by its list (a provider and
// its argument) and its id; the screen that made the save may be gone.
namespace EnregistrementsEnCours {
// A save of the record `id` of the list `liste`(`arg`) is to send
// `champs` (in the record's own keys), made from a form that showed
// `montre` (the record as it opened, saves under way included). Its
// number, for `terminer` and `aEnvoyer`.
APP_EXPORT quint64 commencer(const ProviderDef &liste, const QVariant &arg, const QString &id,
                             const QJsonObject &champs, const QJsonObject &montre = {});
// The save has its answer. Refused or lost, its values are no longer
// shown. Taken, they stay shown until the list is next read with success:
// call this in the same turn as the list's invalidation, so that read is
// one started after the save (the container drops older ones). With no
// list loaded they go at once, since its next read is a new one.
APP_EXPORT void terminer(quint64 numero, bool ok);
// `lu`, the record as its list was last read, with the values of its saves
// under way laid over it in the order they were made. A value saved as
// null empties its key. Only the saves of the signed-in account count.
APP_EXPORT QVariantMap apercu(const ProviderDef &liste, const QVariant &arg, const QString &id,
                              QVariantMap lu);
// Until every save of the same record begun before `numero` has its
// answer: two saves of one record go to the back end one after the other,
// in the order they were made, so the record ends as it was saved last
// whatever the network does with two requests sent side by side. A save
// belongs to the session it was begun in: when that session has ended by
// its turn, SessionEndedError is thrown and the caller sends nothing. The
// caller sends in the same turn as this returns, so its request goes in
// that session.
APP_EXPORT QCoro::Task<void> attendreSonTour(quint64 numero);
// What the save `numero` sends, asked once its turn came (attendreSonTour):
// its own fields, and those of an earlier save of the record that failed
// which its form showed as saved and left as they were, unless a later
// save its form did not show changed them since. The user saw them on the
// form and saved it as it showed: they are stored with it rather than lost
// behind a save that closes as a success.
APP_EXPORT QJsonObject aEnvoyer(quint64 numero);
// How many saves are being followed (for tests).
APP_EXPORT int nombre();
} // namespace EnregistrementsEnCours
