/*
 * Stores quotes and add-on options as records on the device, separately for each account, and
 * supplies both lists to their providers. Saving a quote reads the stored one, merges the form
 * into it and writes back only the keys that differ, so other fields are not overwritten with old
 * values. Changes to options go through changerCatalogue, where a mark tells a catalogue that was
 * never touched from one the user emptied.
 */
#include "devis_store.h"

#include <algorithm>

#include "core/storage/key_lifetimes.h"
#include "core/storage/preferences.h"

namespace {
// These constants exist so that the declarations run while the program's static objects are
// initialised; their values are not read here.
const bool kDevisDeclared = KeyLifetimes::declareRecords(DevisStore::kDevisKey, KeyLifetime::Account,
                                                         "quotes written on this device and never sent");
const bool kOptionsDeclared = KeyLifetimes::declareRecords(
    DevisStore::kOptionsKey, KeyLifetime::Account, "the add-on option catalogue, kept on this device only");
const bool kInitialiseesDeclared =
    KeyLifetimes::declare(DevisStore::kOptionsInitialiseesKey, KeyLifetime::Account,
                          "whether the option catalogue was ever changed, so an emptied one stays empty");

// Built on first use and then shared, so that reads and writes go through the same key and the
// same error text.
const DeviceRecordList &devisList() {
    static const DeviceRecordList list(DevisStore::kDevisKey, QStringLiteral("Devis enregistré illisible"));
    return list;
}

const DeviceRecordList &optionsList() {
    static const DeviceRecordList list(DevisStore::kOptionsKey,
                                       QStringLiteral("Option enregistrée illisible"));
    return list;
}

std::function<Devis(const QJsonObject &)> readDevis() {
    return &Devis::fromJson;
}

std::function<OptionAdditionnelle(const QJsonObject &)> readOption() {
    return &OptionAdditionnelle::fromJson;
}

// Strictly greater, as a sort comparison must be: quotes with equal creation times compare as
// equivalent, and the stable sort leaves them in stored order.
bool newestFirst(const Devis &a, const Devis &b) {
    return a.createdAt > b.createdAt;
}

QCoro::Task<bool> catalogueInitialise(QString account) {
    const QVariant marked =
        co_await Preferences::instance().valueFor(account, DevisStore::kOptionsInitialiseesKey);
    co_return marked.toBool();
}

// The first change of a catalogue writes the starting options it showed,
// the change and the mark in one commit.
QCoro::Task<void> changerCatalogue(QString account, std::optional<OptionAdditionnelle> put,
                                   QString removeId) {
    DeviceRecordList::Batch batch(account);
    // The starting options are queued before the requested change. With A and B as starting
    // options, a first removal of B queues A, B and the mark, then the removal, which leaves A.
    // Queuing only the removal would lose A as well, since the starting list is no longer offered
    // once the mark is set.
    if (!co_await catalogueInitialise(account)) {
        for (const OptionAdditionnelle &option : optionsDeDepart())
            batch.put(optionsList(), option.id, option.toJson());
        batch.setValue(DevisStore::kOptionsInitialiseesKey, true);
    }
    if (put)
        batch.put(optionsList(), put->id, put->toJson());
    // An empty id means there is nothing to remove, which is how enregistrerOption calls this.
    if (!removeId.isEmpty())
        batch.remove(optionsList(), removeId);
    co_await batch.commit();
}

QCoro::Task<QVariant> loadDevisValue(ProviderRef &ref) {
    // Listening starts before the load is awaited, so a change of account during the load is not
    // missed.
    ref.listen(&Preferences::instance(), &Preferences::accountChanged);
    const QList<Devis> all = co_await DevisStore::loadDevis(Preferences::instance().account());
    co_return QVariant::fromValue(all);
}

QCoro::Task<QVariant> loadOptionsValue(ProviderRef &ref) {
    ref.listen(&Preferences::instance(), &Preferences::accountChanged);
    const QList<OptionAdditionnelle> all =
        co_await DevisStore::loadOptions(Preferences::instance().account());
    co_return QVariant::fromValue(all);
}
} // namespace

const ProviderDef devisProvider(QStringLiteral("devisProvider"), loadDevisValue, false);
const ProviderDef optionsProvider(QStringLiteral("optionsProvider"), loadOptionsValue, false);

QCoro::Task<QList<Devis>> DevisStore::loadDevis(QString account) {
    QList<Devis> all = co_await devisList().loadEachReadableAs<Devis>(account, readDevis());
    std::stable_sort(all.begin(), all.end(), newestFirst);
    co_return all;
}

// Goes through the whole list, and returns nullopt when no quote has this id.
QCoro::Task<std::optional<Devis>> DevisStore::devis(QString account, QString id) {
    const QList<Devis> all = co_await loadDevis(account);
    for (const Devis &d : all)
        if (d.id == id)
            co_return d;
    co_return std::nullopt;
}

// `ouvert` is the quote as the form first showed it; with it only the fields the user changed are
// taken, without it all the form's fields are. The returned quote is the merged one, which may
// differ from `edite`.
QCoro::Task<Devis> DevisStore::enregistrerFormulaire(QString account, Devis edite,
                                                     std::optional<Devis> ouvert) {
    const std::optional<Devis> avant = co_await DevisStore::devis(account, edite.id);
    // Nothing stored under this id: the quote is new and is written whole, including the fields a
    // form does not edit.
    if (!avant) {
        co_await devisList().put(account, edite.id, edite.toJson());
        co_return edite;
    }
    Devis saved = *avant;
    if (ouvert)
        saved.appliquerFormulaire(edite, *ouvert);
    else
        saved.appliquerFormulaire(edite);
    // Has to come after the merge, which settles the terms, and before the comparison, so that a
    // dropped signature reaches the record as null keys.
    saved = saved.enregistreSur(*avant);
    const QJsonObject keys = saved.clesModifieesDepuis(*avant);
    co_await changer(account, saved.id, keys);
    co_return saved;
}

// Sets only the given keys on the record. When no record was changed it throws, so a quote deleted
// in the meantime is reported and not recreated from a few keys.
QCoro::Task<void> DevisStore::changer(QString account, QString id, QJsonObject keys) {
    QList<DeviceRecordList::Patch> patches;
    patches.append(DeviceRecordList::Patch{id, keys});
    const int changed = co_await devisList().patch(account, patches);
    if (changed == 0)
        throw std::runtime_error("Devis introuvable");
}

QCoro::Task<void> DevisStore::supprimer(QString account, QString id) {
    co_await devisList().remove(account, id);
}

QCoro::Task<QList<OptionAdditionnelle>> DevisStore::loadOptions(QString account) {
    // Until the catalogue is first written, an empty list means the starting
    // options. Each await is named on its own line: GCC 12 resumes an await
    // that is an operand of && at an invalid address.
    const bool initialise = co_await catalogueInitialise(account);
    // Once the mark is set the stored list is returned as it is, even empty. Without the mark,
    // records already present still take precedence over the starting options.
    if (!initialise) {
        const bool stored = co_await optionsList().hasRecords(account);
        if (!stored)
            co_return optionsDeDepart();
    }
    co_return co_await optionsList().loadEachReadableAs<OptionAdditionnelle>(account, readOption());
}

// Adding and editing are the same operation, a put under the option's own id.
QCoro::Task<void> DevisStore::enregistrerOption(QString account, OptionAdditionnelle option) {
    co_await changerCatalogue(account, option, QString());
}

QCoro::Task<void> DevisStore::supprimerOption(QString account, QString id) {
    co_await changerCatalogue(account, std::nullopt, id);
}
