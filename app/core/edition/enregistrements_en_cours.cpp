#include "enregistrements_en_cours.h"

#include <QJsonArray>
#include <QList>
#include <QPointer>

#include <QCoro/QCoroSignal>

#include "core/edition/avis_par_tour.h"
#include "core/providers/provider_container.h"
#include "core/session/session_stamp.h"

namespace {
bool memeValeur(const QJsonValue &a, const QJsonValue &b) {
    if (a.isDouble() && b.isDouble())
        return a.toDouble() == b.toDouble();
    if (a.isArray() && b.isArray()) {
        const QJsonArray x = a.toArray();
        const QJsonArray y = b.toArray();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!memeValeur(x.at(i), y.at(i)))
                return false;
        return true;
    }
    if (a.isObject() && b.isObject()) {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        if (x.size() != y.size())
            return false;
        for (auto it = x.begin(); it != x.end(); ++it)
            if (!y.contains(it.key()) || !memeValeur(it.value(), y.value(it.key())))
                return false;
        return true;
    }
    return a == b;
}

struct Enregistrement {
    quint64 numero = 0;
    const ProviderDef *liste = nullptr;
    QVariant arg;
    QString id;
    QJsonObject champs;
    // The session that made it: its values are shown only to that account,
    // and it goes only while that session runs.
    SessionStamp seance = SessionStamp::now();
    QJsonObject montre;
    // Its answer was a failure: nothing of it was stored.
    bool echoue = false;
    // Its answer came: a later save of the record may go.
    bool repondu = false;
    // Holds the wait for the list's next read once the save is done.
    QObject *garde = nullptr;
};

QList<Enregistrement> &enregistrements() {
    static QList<Enregistrement> list;
    return list;
}

// Every save, followed or done, the last ones kept: what a later save of
// the same record reads of those before it. A form left open longer than
// this many saves takes nothing from a failed one.
constexpr qsizetype kJournal = 128;
QList<Enregistrement> &journal() {
    static QList<Enregistrement> list;
    return list;
}

// The same record, saved in the same account: a failed save of one account
// lends nothing to another's.
bool memeEnregistrement(const Enregistrement &a, const Enregistrement &b) {
    return a.liste == b.liste && a.arg == b.arg && a.id == b.id && a.seance.account() == b.seance.account();
}

// The form showed `valeur` for `cle` (null: the field empty).
bool montrait(const QJsonObject &montre, const QString &cle, const QJsonValue &valeur) {
    if (valeur.isNull())
        return !montre.contains(cle) || montre.value(cle).isNull();
    return montre.contains(cle) && memeValeur(montre.value(cle), valeur);
}

// Tells the saves waiting their turn that an earlier one has its answer.
class Tour : public AvisParTour {
    Q_OBJECT
  public:
    static Tour &instance() {
        static Tour tour;
        return tour;
    }
};

bool precedeEncore(quint64 numero) {
    const QList<Enregistrement> &list = enregistrements();
    const Enregistrement *moi = nullptr;
    for (const Enregistrement &e : list)
        if (e.numero == numero)
            moi = &e;
    if (!moi)
        return false;
    for (const Enregistrement &e : list)
        if (e.numero < numero && !e.repondu && e.liste == moi->liste && e.arg == moi->arg && e.id == moi->id)
            return true;
    return false;
}

void oublier(quint64 numero) {
    QList<Enregistrement> &list = enregistrements();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].numero != numero)
            continue;
        // Maybe called from one of its own connections: deleted later.
        if (list[i].garde)
            list[i].garde->deleteLater();
        list.removeAt(i);
        Tour::instance().annoncer();
        return;
    }
}
} // namespace

QJsonObject champsModifies(const QJsonObject &ouvert, const QJsonObject &edite) {
    QJsonObject out;
    for (auto it = edite.begin(); it != edite.end(); ++it)
        if (!ouvert.contains(it.key()) || !memeValeur(ouvert.value(it.key()), it.value()))
            out.insert(it.key(), it.value());
    for (auto it = ouvert.begin(); it != ouvert.end(); ++it)
        if (!edite.contains(it.key()) && !it.value().isNull())
            out.insert(it.key(), QJsonValue(QJsonValue::Null));
    return out;
}

namespace EnregistrementsEnCours {

quint64 commencer(const ProviderDef &liste, const QVariant &arg, const QString &id,
                  const QJsonObject &champs, const QJsonObject &montre) {
    static quint64 suivant = 0;
    Enregistrement e;
    e.numero = ++suivant;
    e.liste = &liste;
    e.arg = arg;
    e.id = id;
    e.champs = champs;
    e.montre = montre;
    enregistrements().append(e);
    journal().append(e);
    if (journal().size() > kJournal)
        journal().removeFirst();
    return e.numero;
}

void terminer(quint64 numero, bool ok) {
    Enregistrement *fait = nullptr;
    for (Enregistrement &e : enregistrements())
        if (e.numero == numero)
            fait = &e;
    if (!fait || fait->garde)
        return;
    fait->repondu = true;
    for (Enregistrement &j : journal())
        if (j.numero == numero)
            j.echoue = !ok;
    Tour::instance().annoncer();
    ProviderContainer *container = ProviderContainer::current();
    ProviderEntry *entry = ok && container ? container->existing(*fait->liste, fait->arg) : nullptr;
    if (!entry) {
        oublier(numero);
        return;
    }
    fait->garde = new QObject();
    QObject::connect(entry, &ProviderEntry::settled, fait->garde, [numero, entry] {
        if (!entry->hasError())
            oublier(numero);
    });
    QObject::connect(entry, &QObject::destroyed, fait->garde, [numero] { oublier(numero); });
}

QVariantMap apercu(const ProviderDef &liste, const QVariant &arg, const QString &id, QVariantMap lu) {
    const QString compte = SessionStamp::now().account();
    for (const Enregistrement &e : std::as_const(enregistrements())) {
        if (e.liste != &liste || e.arg != arg || e.id != id || e.seance.account() != compte)
            continue;
        for (auto it = e.champs.begin(); it != e.champs.end(); ++it) {
            if (it.value().isNull())
                lu.remove(it.key());
            else
                lu.insert(it.key(), it.value().toVariant());
        }
    }
    return lu;
}

QCoro::Task<void> attendreSonTour(quint64 numero) {
    std::optional<SessionStamp> seance;
    for (const Enregistrement &e : std::as_const(enregistrements()))
        if (e.numero == numero)
            seance = e.seance;
    while (precedeEncore(numero)) {
        co_await qCoro(&Tour::instance(), &AvisParTour::avance);
    }
    // Its turn came after its session ended: it is not sent, least of all
    // with the token of the session running now.
    if (seance)
        seance->ensureCurrent();
}

QJsonObject aEnvoyer(quint64 numero) {
    Enregistrement *moi = nullptr;
    for (Enregistrement &e : enregistrements())
        if (e.numero == numero)
            moi = &e;
    if (!moi)
        return {};
    QJsonObject champs = moi->champs;
    const QList<Enregistrement> &avant = journal();
    for (const Enregistrement &echec : avant) {
        if (!echec.echoue || echec.numero >= numero || !memeEnregistrement(echec, *moi))
            continue;
        for (auto it = echec.champs.begin(); it != echec.champs.end(); ++it) {
            if (champs.contains(it.key()) || !montrait(moi->montre, it.key(), it.value()))
                continue;
            bool changeDepuis = false;
            for (const Enregistrement &g : avant)
                if (g.numero > echec.numero && g.numero < numero && memeEnregistrement(g, *moi) &&
                    g.champs.contains(it.key()) && !memeValeur(g.champs.value(it.key()), it.value()))
                    changeDepuis = true;
            if (!changeDepuis)
                champs.insert(it.key(), it.value());
        }
    }
    moi->champs = champs;
    for (Enregistrement &j : journal())
        if (j.numero == numero)
            j.champs = champs;
    return champs;
}

int nombre() {
    return int(enregistrements().size());
}

} // namespace EnregistrementsEnCours

#include "enregistrements_en_cours.moc"
