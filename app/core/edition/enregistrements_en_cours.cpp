#include "enregistrements_en_cours.h"

#include <QJsonArray>
#include <QList>
#include <QPointer>

#include "core/providers/provider_container.h"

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
    // Holds the wait for the list's next read once the save is done.
    QObject *garde = nullptr;
};

QList<Enregistrement> &enregistrements() {
    static QList<Enregistrement> list;
    return list;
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
                  const QJsonObject &champs) {
    static quint64 suivant = 0;
    Enregistrement e;
    e.numero = ++suivant;
    e.liste = &liste;
    e.arg = arg;
    e.id = id;
    e.champs = champs;
    enregistrements().append(e);
    return e.numero;
}

void terminer(quint64 numero, bool ok) {
    Enregistrement *fait = nullptr;
    for (Enregistrement &e : enregistrements())
        if (e.numero == numero)
            fait = &e;
    if (!fait || fait->garde)
        return;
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
    for (const Enregistrement &e : std::as_const(enregistrements())) {
        if (e.liste != &liste || e.arg != arg || e.id != id)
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

int nombre() {
    return int(enregistrements().size());
}

} // namespace EnregistrementsEnCours
