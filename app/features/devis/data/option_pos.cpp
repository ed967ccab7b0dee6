#include "option_pos.h"

#include <QSet>
#include <QUuid>

#include "core/api/api_exception.h"
#include "core/storage/device_record_list.h"
#include "core/storage/key_lifetimes.h"
#include "features/pos/data/pos_catalogue.h"
#include "tour_exclusif.h"

namespace {
const QString kCaisse = QStringLiteral("default");
const QString kLiensKey = QStringLiteral("options_produits_pos");
const bool kLiensDeclared = KeyLifetimes::declareRecords(
    kLiensKey, KeyLifetime::Account, "the register product each add-on option was copied into");

const DeviceRecordList &liens() {
    static const DeviceRecordList list(kLiensKey, QStringLiteral("Lien d'une option au POS illisible"));
    return list;
}

// What this device knows of an option's product: its id once made, or the
// key and body of a creation whose answer never came.
struct Lien {
    QString produitId;
    QString cle;
    QJsonObject corps;
};

QJsonObject enregistrement(const QString &optionId, const Lien &lien) {
    QJsonObject record{{QStringLiteral("optionId"), optionId}};
    if (!lien.produitId.isEmpty())
        record.insert(QStringLiteral("produitId"), lien.produitId);
    if (!lien.cle.isEmpty()) {
        record.insert(QStringLiteral("cle"), lien.cle);
        record.insert(QStringLiteral("corps"), lien.corps);
    }
    return record;
}

QCoro::Task<Lien> lienDe(QString account, QString optionId) {
    const QList<QJsonObject> records = co_await liens().load(account);
    for (const QJsonObject &record : records)
        if (record.value(QStringLiteral("optionId")).toString() == optionId)
            co_return Lien{record.value(QStringLiteral("produitId")).toString(),
                           record.value(QStringLiteral("cle")).toString(),
                           record.value(QStringLiteral("corps")).toObject()};
    co_return Lien{};
}

// An empty link is forgotten.
QCoro::Task<void> garder(QString account, QString optionId, Lien lien) {
    if (lien.produitId.isEmpty() && lien.cle.isEmpty())
        co_await liens().remove(account, optionId);
    else
        co_await liens().put(account, optionId, enregistrement(optionId, lien));
}

// The product an option becomes: a service, not counted, without a photo.
Produit produitDe(const OptionAdditionnelle &option) {
    return Produit{QString(), option.nom, CategorieProduit::service, option.prixClient, std::nullopt, {}};
}

QJsonObject valeursDe(const Produit &produit) {
    return {{QStringLiteral("nom"), produit.nom},
            {QStringLiteral("categorie"), labelOf(categorieNames(), produit.categorie)},
            {QStringLiteral("prix"), produit.prix}};
}

bool introuvable(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return e.statusCode == 404;
    } catch (...) {
        return false;
    }
}

QSet<QString> &enCours() {
    static QSet<QString> running;
    return running;
}

// The register's product that has the option's name, as the back end
// compares names, if any: one the user must say what to do with, since
// no record of this device says the option made it.
QCoro::Task<std::optional<Produit>> produitDuMemeNom(QString nom) {
    const QList<Produit> produits = co_await loadProduitsCaisse(kCaisse);
    const QString cle = cleNomProduit(nom);
    for (const Produit &produit : produits)
        if (cleNomProduit(produit.nom) == cle)
            co_return produit;
    co_return std::nullopt;
}

// Changes the product to the option's values; false when the back end no
// longer has it.
QCoro::Task<bool> mettreAJour(QString produitId, Produit voulu) {
    bool absent = false;
    try {
        co_await updateProduitBackend(produitId, valeursDe(voulu));
    } catch (...) {
        if (!introuvable(std::current_exception()))
            throw;
        absent = true;
    }
    co_return !absent;
}
} // namespace

QCoro::Task<OptionAuPos::Resultat> OptionAuPos::ajouter(QString account, OptionAdditionnelle option,
                                                        Choix choix, QString homonymeId) {
    const TourExclusif tour(enCours(), account + u'\n' + option.id);
    if (!tour.pris())
        co_return Resultat(Issue::EnCours);

    const Produit voulu = produitDe(option);
    Lien lien = co_await lienDe(account, option.id);

    // A creation whose answer never came goes again as it was, under its
    // key: the back end answers with what it made then, or makes it now.
    if (lien.produitId.isEmpty() && !lien.cle.isEmpty()) {
        const Produit envoye = Produit::fromJson(lien.corps);
        try {
            const Produit cree = co_await createProduitBackend(kCaisse, envoye, lien.cle);
            lien = Lien{cree.id, {}, {}};
        } catch (...) {
            if (outcomeUnknown(std::current_exception()))
                throw;
            lien = Lien{};
        }
        co_await garder(account, option.id, lien);
    }

    // The option's own product, by its id, whatever its name is now.
    if (!lien.produitId.isEmpty()) {
        const bool present = co_await mettreAJour(lien.produitId, voulu);
        if (present)
            co_return Resultat(Issue::MisAJour);
    }

    // The product of the same name the user chose to replace: from now on
    // the option's own.
    if (choix == Choix::Remplacer && !homonymeId.isEmpty()) {
        const bool present = co_await mettreAJour(homonymeId, voulu);
        if (present) {
            const Lien remplace{homonymeId, {}, {}};
            co_await garder(account, option.id, remplace);
            co_return Resultat(Issue::MisAJour);
        }
    }
    if (choix != Choix::AjouterUnAutre) {
        const std::optional<Produit> homonyme = co_await produitDuMemeNom(option.nom);
        if (homonyme)
            co_return Resultat(Issue::Homonyme, *homonyme);
    }

    // Made anew: the key and the body are kept before they go, so an answer
    // lost on the way is asked again under the same key.
    Produit corps = voulu;
    corps.id = QStringLiteral("opt_") + option.id;
    lien = Lien{QString(), QUuid::createUuid().toString(QUuid::WithoutBraces), corps.toJson()};
    co_await garder(account, option.id, lien);
    Produit cree;
    std::exception_ptr failure;
    try {
        cree = co_await createProduitBackend(kCaisse, corps, lien.cle);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Refused: nothing was made, and that key has done its work.
        if (!outcomeUnknown(failure)) {
            const Lien aucun;
            co_await garder(account, option.id, aucun);
        }
        std::rethrow_exception(failure);
    }
    const Lien fait{cree.id, {}, {}};
    co_await garder(account, option.id, fait);
    co_return Resultat(Issue::Ajoute);
}
