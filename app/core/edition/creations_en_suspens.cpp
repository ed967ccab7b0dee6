#include "creations_en_suspens.h"

#include <QObject>
#include <QSet>
#include <QUuid>

#include <QCoro/QCoroSignal>

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/edition/avis_par_tour.h"
#include "core/api/api_exception.h"
#include "core/providers/provider_container.h"
#include "core/session/view_only.h"
#include "core/shell.h"
#include "core/storage/device_record_list.h"
#include "core/storage/key_lifetimes.h"
#include "core/storage/preferences.h"
#include "enregistrements_en_cours.h"

namespace CreationsEnSuspens {
const QString kListe = QStringLiteral("creations_en_suspens");
const int kHeuresDeGarde = 24;
} // namespace CreationsEnSuspens

namespace {
const bool kListeDeclared =
    KeyLifetimes::declareRecords(CreationsEnSuspens::kListe, KeyLifetime::Account,
                                 "creations whose answer was lost: the key that finds what the back end made");

const DeviceRecordList &liste() {
    static const DeviceRecordList list(CreationsEnSuspens::kListe,
                                       QStringLiteral("Création en attente illisible"));
    return list;
}

QString nouvelleCle() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool refusCle(std::exception_ptr echec) {
    try {
        std::rethrow_exception(echec);
    } catch (const ApiException &e) {
        return e.code == u"IDEMPOTENCY_MISMATCH";
    } catch (...) {
        return false;
    }
}

// The back end refused the body itself: nothing was made under the key by
// this try, and none before it made anything either (the same body would
// have been answered with its record). Anything else says nothing of what
// an earlier try made: a wait asked, a sign-in asked, a time limit, a key
// still being worked on, the view-only refusal made on the device, a
// request held back for another account or an ended session, no answer.
bool refusDuCorps(std::exception_ptr echec) {
    try {
        std::rethrow_exception(echec);
    } catch (const ViewOnlyRefusal &) {
        return false;
    } catch (const ApiException &e) {
        if (e.statusCode < 400 || e.statusCode >= 500)
            return false;
        if (e.statusCode == 401 || e.statusCode == 408 || e.statusCode == 429)
            return false;
        if (e.code.startsWith(u"IDEMPOTENCY"))
            return false;
        return true;
    } catch (...) {
        return false;
    }
}

// One creation of a portée at a time in this process: a second one waits
// for the first's outcome, and then finds its key, or none, in the store.
class Tours : public AvisParTour {
    Q_OBJECT
  public:
    static Tours &instance() {
        static Tours tours;
        return tours;
    }
    bool pris(const QString &cle) const { return m_pris.contains(cle); }
    void prendre(const QString &cle) { m_pris.insert(cle); }
    void rendre(const QString &cle) {
        m_pris.remove(cle);
        annoncer();
    }

  private:
    QSet<QString> m_pris;
};

QCoro::Task<void> attendreTour(QString cle) {
    while (Tours::instance().pris(cle)) {
        co_await qCoro(&Tours::instance(), &AvisParTour::avance);
    }
    Tours::instance().prendre(cle);
}

// Gives the portée back however the creation ends.
struct Tour {
    QString cle;
    ~Tour() { Tours::instance().rendre(cle); }
};

using CreationsEnSuspens::avisCreeAvant;
using CreationsEnSuspens::oublier;

// Told to the account that sent it, never to whoever signed in since.
void direA(const QString &compte, const QString &texte, const QString &ton, int duree) {
    Shell *shell = Shell::instance();
    if (shell && compte == Preferences::instance().account())
        shell->showSnackTone(texte, ton, duree);
}

QCoro::Task<void> garder(QString compte, CreationEnSuspens creation) {
    co_await liste().put(compte, creation.portee, creation.toJson());
}

QCoro::Task<QJsonValue> postJson(QString chemin, QJsonValue corps, QString cle, QString compte) {
    RequestOptions options;
    options.idempotencyKey = cle;
    options.account = compte;
    ApiClient *api = ProviderContainer::current()->notifier<ApiClient>();
    const QJsonValue answer = co_await api->post(chemin, corps.toObject(), options);
    co_return answer;
}

QCoro::Task<QJsonValue> editJson(QString base, bool put, QString id, QJsonValue avant, QJsonValue apres,
                                 QString compte) {
    const QString chemin = base + u'/' + encodePathSegment(id);
    const QJsonObject champs = champsModifies(avant.toObject(), apres.toObject());
    RequestOptions options;
    options.account = compte;
    ApiClient *api = ProviderContainer::current()->notifier<ApiClient>();
    if (put) {
        const QJsonValue answer = co_await api->put(chemin, champs, options);
        co_return answer;
    }
    const QJsonValue answer = co_await api->patch(chemin, champs, options);
    co_return answer;
}

QString idParDefaut(const QJsonValue &reponse) {
    const QJsonValue id = reponse.toObject().value(QStringLiteral("id"));
    return id.isString() ? id.toString() : id.isDouble() ? QString::number(id.toInteger()) : QString();
}

bool contient(const QJsonArray &corps, const QJsonValue &un) {
    for (const QJsonValue &c : corps)
        if (c == un)
            return true;
    return false;
}

// The record is made: what the form now holds goes as an edit of it. Until
// that edit is answered the record stays kept with its id, so that the next
// try edits it again rather than making another.
QCoro::Task<QJsonValue> editerFait(QString compte, CreationEnSuspens creation, QJsonValue corps,
                                   CreationsEnSuspens::Edite edite) {
    const QJsonValue avant = creation.corps.isEmpty() ? QJsonValue() : creation.corps.first();
    if (avant == corps || !edite) {
        co_await oublier(compte, creation.portee);
        co_return creation.reponse;
    }
    const QJsonValue reponse = co_await edite(creation.id, avant, corps, compte);
    co_await oublier(compte, creation.portee);
    co_return reponse.isObject() ? reponse : creation.reponse;
}

// The outcome of a pending creation, learned by sending one of its bodies
// again under its key. The back end answers with the record made (or makes
// it now), refuses the key for a body it did not take under it, or refuses
// the body as it did the first time.
struct Reglement {
    enum { Fait, RienDeNous, Inconnu } issue = RienDeNous;
    QJsonValue reponse;
    QJsonValue corps;
    std::exception_ptr echec;
};

QCoro::Task<Reglement> regler(QString compte, CreationEnSuspens creation, CreationsEnSuspens::Poste poste) {
    Reglement reglement;
    for (const QJsonValue &corps : std::as_const(creation.corps)) {
        std::exception_ptr echec;
        QJsonValue reponse;
        try {
            reponse = co_await poste(corps, creation.cle, compte);
        } catch (...) {
            echec = std::current_exception();
        }
        if (!echec) {
            reglement.issue = Reglement::Fait;
            reglement.reponse = reponse;
            reglement.corps = corps;
            co_return reglement;
        }
        if (refusCle(echec))
            continue;
        if (!refusDuCorps(echec)) {
            reglement.issue = Reglement::Inconnu;
            reglement.echec = echec;
            co_return reglement;
        }
        // Refused as it was the first time: nothing was made under the key.
        break;
    }
    co_return reglement;
}

// `corps` under the kept key: forgotten once answered, and once its body is
// refused (nothing was made); kept otherwise. The key taken by another of
// the bodies sent under it: that one was made, and its record comes back.
QCoro::Task<QJsonValue> sousLaCle(QString compte, CreationEnSuspens creation, QJsonValue corps,
                                  CreationsEnSuspens::Poste poste) {
    std::exception_ptr echec;
    QJsonValue reponse;
    try {
        reponse = co_await poste(corps, creation.cle, compte);
    } catch (...) {
        echec = std::current_exception();
    }
    if (echec && refusCle(echec)) {
        const Reglement reglement = co_await regler(compte, creation, poste);
        if (reglement.issue == Reglement::Inconnu)
            std::rethrow_exception(reglement.echec);
        co_await oublier(compte, creation.portee);
        if (reglement.issue != Reglement::Fait)
            std::rethrow_exception(echec);
        direA(compte, avisCreeAvant(), QStringLiteral("warning"), 8000);
        co_return reglement.reponse;
    }
    if (!echec || refusDuCorps(echec)) {
        co_await oublier(compte, creation.portee);
    }
    if (echec)
        std::rethrow_exception(echec);
    co_return reponse;
}

QCoro::Task<QJsonValue> nouvelle(QString compte, QString portee, QJsonValue corps, CreationsEnSuspens::Poste poste,
                                 std::shared_ptr<QString> cle) {
    CreationEnSuspens creation;
    creation.portee = portee;
    creation.cle = nouvelleCle();
    creation.corps = QJsonArray{corps};
    creation.depuis = QDateTime::currentDateTimeUtc();
    *cle = creation.cle;
    // Kept before it leaves: a program killed while it is on its way
    // finds it again.
    co_await garder(compte, creation);
    const QJsonValue reponse = co_await sousLaCle(compte, creation, corps, poste);
    co_return reponse;
}
} // namespace

QJsonObject CreationEnSuspens::toJson() const {
    QJsonObject json{{QStringLiteral("portee"), portee},
                     {QStringLiteral("cle"), cle},
                     {QStringLiteral("corps"), corps},
                     {QStringLiteral("depuis"), depuis.toUTC().toString(Qt::ISODateWithMs)}};
    if (!id.isEmpty()) {
        json.insert(QStringLiteral("id"), id);
        json.insert(QStringLiteral("reponse"), reponse);
    }
    return json;
}

CreationEnSuspens CreationEnSuspens::fromJson(const QJsonObject &json) {
    CreationEnSuspens creation;
    creation.portee = json.value(QStringLiteral("portee")).toString();
    creation.cle = json.value(QStringLiteral("cle")).toString();
    creation.corps = json.value(QStringLiteral("corps")).toArray();
    creation.id = json.value(QStringLiteral("id")).toString();
    creation.reponse = json.value(QStringLiteral("reponse"));
    creation.depuis = QDateTime::fromString(json.value(QStringLiteral("depuis")).toString(), Qt::ISODateWithMs);
    if (creation.portee.isEmpty() || creation.cle.isEmpty() || creation.corps.isEmpty() ||
        !creation.depuis.isValid())
        throw FormatError(QStringLiteral("Création en attente illisible"));
    return creation;
}

namespace CreationsEnSuspens {

QCoro::Task<void> oublier(QString compte, QString portee) {
    co_await liste().remove(compte, portee);
}

QCoro::Task<QList<CreationEnSuspens>> toutes(QString compte) {
    const QList<CreationEnSuspens> creations =
        co_await liste().loadEachReadableAs<CreationEnSuspens>(compte, &CreationEnSuspens::fromJson);
    co_return creations;
}

QCoro::Task<std::optional<CreationEnSuspens>> lire(QString compte, QString portee) {
    const QList<CreationEnSuspens> creations = co_await toutes(compte);
    std::optional<CreationEnSuspens> trouvee;
    for (const CreationEnSuspens &creation : creations)
        if (creation.portee == portee)
            trouvee = creation;
    if (trouvee && trouvee->depuis.secsTo(QDateTime::currentDateTimeUtc()) > kHeuresDeGarde * 3600) {
        co_await oublier(compte, portee);
        trouvee.reset();
    }
    co_return trouvee;
}

SiAutreCorps SiAutreCorps::editer(Edite edite) {
    SiAutreCorps si;
    si.sorte = Sorte::Editer;
    si.edite = std::move(edite);
    return si;
}

SiAutreCorps SiAutreCorps::editerA(QString base, bool put) {
    return editer([base, put](QString id, QJsonValue avant, QJsonValue apres, QString compte) {
        return editJson(base, put, std::move(id), std::move(avant), std::move(apres), std::move(compte));
    });
}

SiAutreCorps SiAutreCorps::nouveau() {
    SiAutreCorps si;
    si.sorte = Sorte::Nouveau;
    return si;
}

SiAutreCorps &SiAutreCorps::avecId(std::function<QString(QJsonValue)> idDe_) {
    idDe = std::move(idDe_);
    return *this;
}

Poste posterA(QString chemin) {
    return [chemin](QJsonValue corps, QString cle, QString compte) {
        return postJson(chemin, std::move(corps), std::move(cle), std::move(compte));
    };
}

QString avisConfirmeEtModifie() {
    return QStringLiteral("La création restée sans réponse a été confirmée, puis mise à jour avec ces valeurs : "
                          "un seul enregistrement.");
}

QString avisCreeAvant() {
    return QStringLiteral("La première demande, restée sans réponse, avait abouti : l’enregistrement existe "
                          "avec les valeurs envoyées alors. Vos modifications n’ont pas été envoyées.");
}

QCoro::Task<QJsonValue> envoyer(QString compte, QString portee, QJsonValue corps, Poste poste,
                                SiAutreCorps siAutre, std::shared_ptr<QString> cle) {
    if (!cle)
        cle = std::make_shared<QString>();
    const QString tour = compte + u'\n' + portee;
    co_await attendreTour(tour);
    const Tour rendu{tour};
    std::optional<CreationEnSuspens> attente = co_await lire(compte, portee);
    if (!attente) {
        const QJsonValue reponse = co_await nouvelle(compte, portee, corps, poste, cle);
        co_return reponse;
    }
    *cle = attente->cle;
    if (!attente->id.isEmpty()) {
        const QJsonValue reponse = co_await editerFait(compte, *attente, corps, siAutre.edite);
        co_return reponse;
    }
    // The same body again: the same request, under the same key.
    if (contient(attente->corps, corps)) {
        const QJsonValue reponse = co_await sousLaCle(compte, *attente, corps, poste);
        co_return reponse;
    }
    switch (siAutre.sorte) {
    case SiAutreCorps::Sorte::Nouveau:
        break;
    case SiAutreCorps::Sorte::Editer: {
        const Reglement reglement = co_await regler(compte, *attente, poste);
        if (reglement.issue == Reglement::Inconnu)
            std::rethrow_exception(reglement.echec);
        if (reglement.issue == Reglement::Fait) {
            attente->id = siAutre.idDe ? siAutre.idDe(reglement.reponse) : idParDefaut(reglement.reponse);
            attente->corps = QJsonArray{reglement.corps};
            attente->reponse = reglement.reponse;
            if (attente->id.isEmpty()) {
                // Made, but nothing tells which record to change.
                co_await oublier(compte, portee);
                direA(compte, avisCreeAvant(), QStringLiteral("warning"), 8000);
                co_return reglement.reponse;
            }
            co_await garder(compte, *attente);
            const QJsonValue reponse = co_await editerFait(compte, *attente, corps, siAutre.edite);
            direA(compte, avisConfirmeEtModifie(), QStringLiteral("info"), 6000);
            co_return reponse;
        }
        break;
    }
    case SiAutreCorps::Sorte::Signaler: {
        // The new body under the kept key: made when none before it was.
        std::exception_ptr echec;
        QJsonValue reponse;
        try {
            reponse = co_await poste(corps, attente->cle, compte);
        } catch (...) {
            echec = std::current_exception();
        }
        if (!echec) {
            co_await oublier(compte, portee);
            co_return reponse;
        }
        if (!refusCle(echec)) {
            if (!refusDuCorps(echec)) {
                attente->corps.append(corps);
                co_await garder(compte, *attente);
            }
            // Refused for what it says: what was pending stays so.
            std::rethrow_exception(echec);
        }
        // An earlier body was taken under the key: bring back its record.
        const Reglement reglement = co_await regler(compte, *attente, poste);
        if (reglement.issue == Reglement::Inconnu)
            std::rethrow_exception(reglement.echec);
        if (reglement.issue == Reglement::Fait) {
            co_await oublier(compte, portee);
            direA(compte, avisCreeAvant(), QStringLiteral("warning"), 8000);
            co_return reglement.reponse;
        }
        break;
    }
    }
    // Nothing of what was pending was made: a creation of its own.
    co_await oublier(compte, portee);
    const QJsonValue reponse = co_await nouvelle(compte, portee, corps, poste, cle);
    co_return reponse;
}

} // namespace CreationsEnSuspens

#include "creations_en_suspens.moc"
