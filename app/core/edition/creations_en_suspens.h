#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"

// The creations sent to the back end whose outcome is not known yet: the
// connection dropped, the time ran out or the back end failed after the
// request left. The record may exist. Until its outcome is known, its
// Idempotency-Key is kept on the device in the account's space, one per
// form and record being made (its "portée": "badge/<reservation id>"), so
// that the form opened again, after leaving its page or a restart, sends
// under the same key and the back end answers with what it made instead of
// making a second.
//
// A form whose body changed meanwhile (a corrected field) first settles the
// creation still pending: the first body again under its key, which makes
// it or brings back what was made, and then the change, as an edit of that
// record where the back end has an edit route. Without one, the new body is
// sent under the same key: the back end makes it when the first never
// arrived, and refuses a key already used for another body; the first body
// then goes again to bring back the record it made, and the user is told
// that it stands as first sent.
struct APP_EXPORT CreationEnSuspens {
    QString portee;
    QString cle;
    // The bodies sent under `cle` whose answer never came, oldest first.
    // Once the record is known (`id`), the one it was made with.
    QJsonArray corps;
    // The record made, while a change of it remains to be sent, and the
    // back end's answer that made it.
    QString id;
    QJsonValue reponse;
    QDateTime depuis;

    QJsonObject toJson() const;
    // Throws FormatError for a record that does not read.
    static CreationEnSuspens fromJson(const QJsonObject &json);
};

namespace CreationsEnSuspens {
// What the list is named in the preferences store (the account's own).
APP_EXPORT extern const QString kListe;

APP_EXPORT QCoro::Task<std::optional<CreationEnSuspens>> lire(QString compte, QString portee);
APP_EXPORT QCoro::Task<QList<CreationEnSuspens>> toutes(QString compte);
// The outcome of the creation pending for `portee` is known some other way
// (the list read again shows what it made): the next one is a new one.
APP_EXPORT QCoro::Task<void> oublier(QString compte, QString portee);

// Sends a body to the back end under `cle`, with the token of `compte`
// alone (RequestOptions::account): its answer, or what it throws. Each try
// of a creation names the account that started it, so that one sent again
// after a wait or a sign-out never lands in another account's space while
// its key stays in the first one's.
using Poste = std::function<QCoro::Task<QJsonValue>(QJsonValue corps, QString cle, QString compte)>;
// Sends to the record `id`, made with `avant`, what `apres` changes of it,
// with the token of `compte` alone: the record as answered (or nothing when
// the back end answers without it).
using Edite =
    std::function<QCoro::Task<QJsonValue>(QString id, QJsonValue avant, QJsonValue apres, QString compte)>;

// What to do with a body that changed since a creation whose outcome is
// unknown.
class APP_EXPORT SiAutreCorps {
  public:
    enum class Sorte {
        // The record has no edit route: the first stands, the user is told.
        Signaler,
        // The record is changed by `edite` (its id read by `idDe`).
        Editer,
        // Each body is a record of its own (a document registered for
        // the text it prints, a reply, a tariff): a changed body is another
        // creation, under a new key. The first is not sent again: the form
        // replaced it, and it stands in the list if it was made.
        Nouveau,
    };
    SiAutreCorps() = default;
    static SiAutreCorps editer(Edite edite);
    // PATCH <base>/<id> with the fields that changed (champsModifies);
    // PUT when `put`.
    static SiAutreCorps editerA(QString base, bool put = false);
    static SiAutreCorps nouveau();
    SiAutreCorps &avecId(std::function<QString(QJsonValue)> idDe);

    Sorte sorte = Sorte::Signaler;
    Edite edite;
    // The made record's id in the creation's answer: its "id" unless told.
    std::function<QString(QJsonValue)> idDe;
};

// A key older than this proves nothing: the back end keeps the answer of
// a key for a day. A creation pending longer is forgotten, and the form
// sends under a new key.
APP_EXPORT extern const int kHeuresDeGarde;

// One creation of `corps` for the form and record `portee`, in `compte`'s
// space: under the key kept for it when one is pending, else under a new
// one, kept before the request leaves and until its outcome is known.
// `cle` receives the key used (for the further steps of the creation).
// Answers the record as the back end gave it; throws what the back end or
// the network threw. The creation stays pending unless the back end
// answered it or refused its body: a wait asked (429), a sign-in asked, a
// time-out, a lost connection, a request held back because the account
// changed or the session ended say nothing of what a try before made.
// Creations of one portée go one after the other.
APP_EXPORT QCoro::Task<QJsonValue> envoyer(QString compte, QString portee, QJsonValue corps, Poste poste,
                                           SiAutreCorps siAutre, std::shared_ptr<QString> cle = nullptr);
// A Poste for a plain JSON POST to `chemin` through the running REST client.
APP_EXPORT Poste posterA(QString chemin);

// The messages shown when a body changed since a creation whose outcome
// was unknown: the record made (or made now) and then changed; the record
// already made, which cannot be changed.
APP_EXPORT QString avisConfirmeEtModifie();
APP_EXPORT QString avisCreeAvant();
} // namespace CreationsEnSuspens
