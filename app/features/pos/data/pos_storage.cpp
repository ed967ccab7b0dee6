#include "pos_storage.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "core/api/api_exception.h"
#include "core/storage/device_record_list.h"
#include "core/storage/preferences.h"
#include "pos_sales_events.h"

namespace {
const QString kOldVentesKey = QStringLiteral("pos_ventes");
const QString kDefaultId = QStringLiteral("default");
// The point of sale's lists live only on this device: kept with the account.
const bool kVentesDeclared =
    KeyLifetimes::declarePrefix(kOldVentesKey + QLatin1Char('_'), KeyLifetime::Account,
                                "a register's sales, some not yet sent to finance");
const bool kOldVentesDeclared = KeyLifetimes::declareRecords(kOldVentesKey, KeyLifetime::Account,
                                                             "sales of an older version, not yet moved");
const bool kCaissesDeclared = KeyLifetimes::declareRecords(
    QStringLiteral("pos_caisses"), KeyLifetime::Account, "the registers made on this device");
const bool kServeursDeclared = KeyLifetimes::declareRecords(
    QStringLiteral("pos_serveurs"), KeyLifetime::Account, "the waiters and their PINs, known only here");
const bool kClientsDeclared = KeyLifetimes::declareRecords(
    QStringLiteral("pos_clients"), KeyLifetime::Account, "customers remembered from past sales");
const bool kTablesDeclared = KeyLifetimes::declareRecords(QStringLiteral("pos_tables"), KeyLifetime::Account,
                                                          "the table plan and each table's order");
// Set with every write of the register list: rows cannot tell a list
// emptied on purpose from one never stored, which gets the default
// register. Lives as long as the list it speaks of: with the account's
// records, across sign-outs.
const QString kCaissesInitialisees = QStringLiteral("pos_caisses_initialisees");
const bool kCaissesInitialiseesDeclared =
    KeyLifetimes::declare(kCaissesInitialisees, KeyLifetime::Account,
                          "whether the register list was ever stored: an emptied one stays empty");

QString account() {
    return Preferences::instance().account();
}

const DeviceRecordList &caissesList() {
    static const DeviceRecordList list(QStringLiteral("pos_caisses"), QStringLiteral("Liste des caisses illisible"));
    return list;
}

const DeviceRecordList &serveursList() {
    static const DeviceRecordList list(QStringLiteral("pos_serveurs"), QStringLiteral("Liste des serveurs illisible"));
    return list;
}

const DeviceRecordList &clientsList() {
    static const DeviceRecordList list(QStringLiteral("pos_clients"), QStringLiteral("Liste des clients illisible"));
    return list;
}

const DeviceRecordList &tablesList() {
    static const DeviceRecordList list(QStringLiteral("pos_tables"), QStringLiteral("Plan des tables illisible"));
    return list;
}

const QString kVentesIllisibles = QStringLiteral("Liste des ventes illisible");

DeviceRecordList ventesList(const QString &key) {
    return DeviceRecordList(key, kVentesIllisibles);
}

QString ventesKey(const QString &caisseId) {
    return kOldVentesKey + QLatin1Char('_') + caisseId;
}

// A customer's row id: the phone when known, else the name in lower case.
QString clientKey(const PosClient &client) {
    return client.tel.isEmpty() ? QStringLiteral("nom:") + client.nom.toLower() : QStringLiteral("tel:") + client.tel;
}

QString caisseId(const Caisse &caisse) {
    return caisse.id;
}

QString serveurId(const Serveur &serveur) {
    return serveur.id;
}

QString tableId(const TableResto &table) {
    return QString::number(table.numero);
}

// Built outside the coroutines: GCC 12 mishandles initializer lists in them.
QList<DeviceRecordList::Patch> onePatch(const QString &id, const QJsonObject &keys) {
    return {{id, keys}};
}

void salesChanged() {
    PosSalesEvents::instance().notify();
}

// The states the preferences store keeps beside each sale (named there).
const QString kAttente = QStringLiteral("attente");
const QString kAContrepasser = QStringLiteral("a_contrepasser");
const QString kAReprendre = QStringLiteral("a_reprendre");
const QString kEnvoyee = QStringLiteral("envoyee");
const QString kAnnulee = QStringLiteral("annulee");
const QString kIllisible = QStringLiteral("illisible");

// Every count also asks for the sales that do not read, so that one of
// them fails the count as it fails the loaders.
QStringList etatsEnAttente() {
    return {kAttente, kAContrepasser, kAReprendre, kIllisible};
}

QStringList etatsValides() {
    return {kAttente, kEnvoyee, kIllisible};
}

// What an earlier version may have left not fully pushed (the already
// reversed ones share "annulee" and are filtered out after reading).
QStringList etatsNonSoldes() {
    return {kAttente, kAContrepasser, kAReprendre, kAnnulee, kIllisible};
}

int compteSur(const QHash<QString, int> &counts) {
    if (counts.value(kIllisible) > 0)
        throw FormatError(kVentesIllisibles);
    int total = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        total += it.value();
    return total;
}

QList<DeviceRecordList::Row> venteRows(const QList<Vente> &ventes) {
    QList<DeviceRecordList::Row> rows;
    for (const Vente &vente : ventes)
        rows.append({vente.id, vente.toJson(), posMomentText(vente.createdAt)});
    return rows;
}

template <typename Record, typename IdOf>
QList<DeviceRecordList::Row> rowsOf(const QList<Record> &records, IdOf idOf) {
    QList<DeviceRecordList::Row> rows;
    for (const Record &record : records)
        rows.append({idOf(record), record.toJson(), {}});
    return rows;
}

// The bounds of [debut, fin) as the texts sales are placed by.
QString placeOf(const QDateTime &moment) {
    return posMomentText(moment);
}

// [debut, fin) cut in equal slices of at least a day, at most eight: the
// bounds, first and last included.
QList<QDateTime> tranchesDe(const QDateTime &debut, const QDateTime &fin) {
    constexpr qint64 kJour = 24LL * 3600 * 1000;
    const qint64 duree = std::max<qint64>(0, debut.msecsTo(fin));
    const qint64 nombre = std::clamp<qint64>(duree / kJour, 1, 8);
    QList<QDateTime> bounds;
    for (qint64 i = 0; i < nombre; ++i)
        bounds.append(debut.addMSecs(duree * i / nombre));
    bounds.append(fin);
    return bounds;
}

QCoro::Task<QList<Caisse>> storedCaisses(QString owner) {
    co_return co_await caissesList().loadAs<Caisse>(owner, &Caisse::fromJson);
}

QCoro::Task<QList<Vente>> storedVentes(QString owner, QString key) {
    co_return co_await ventesList(key).loadAs<Vente>(owner, &Vente::fromJson);
}

// Sales kept under the old single-register key belong to the default
// register: each is copied to its list (by id, so a copy cut short and done
// again stores no sale twice), then leaves the old one.
QCoro::Task<void> adoptOldSales(QString owner, QList<Vente> old) {
    const DeviceRecordList target = ventesList(ventesKey(kDefaultId));
    const DeviceRecordList source = ventesList(kOldVentesKey);
    QList<DeviceRecordList::Row> rows = venteRows(old);
    for (const DeviceRecordList::Row &row : rows)
        co_await target.putAt(owner, row.id, row.record, row.at);
    for (const Vente &vente : old)
        co_await source.remove(owner, vente.id);
}

// Older sales not yet taken over by the default register are few, read
// alone; once taken over their list is empty, one short read. Not
// remembered as done: a store opened later (another file, a restored copy)
// may hold them again.
QCoro::Task<void> adoptOldSalesOf(QString owner, QString caisseId) {
    if (caisseId != kDefaultId)
        co_return;
    const QList<Vente> old = co_await storedVentes(owner, kOldVentesKey);
    if (!old.isEmpty())
        co_await adoptOldSales(owner, old);
}

// A register's read goes out beside the read of the older sales instead of
// after it: once those are taken over their list is empty, and the read
// made beside it is the answer, one turn through the store instead of two.
// When there was something to take over, that read may have missed it, and
// it is made again after.
template <typename T>
QCoro::Task<T> apresAnciennesVentes(QString owner, QString caisseId, std::function<QCoro::Task<T>()> read) {
    if (caisseId != kDefaultId)
        co_return co_await read();
    QCoro::Task<QList<Vente>> anciennes = storedVentes(owner, kOldVentesKey);
    QCoro::Task<T> aCote = read();
    QList<Vente> old;
    std::exception_ptr failure;
    try {
        old = co_await anciennes;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure && old.isEmpty())
        co_return co_await aCote;
    // The read beside it ends before this does (it reads through `read`),
    // and its answer is not used.
    try {
        co_await aCote;
    } catch (...) {
    }
    if (failure)
        std::rethrow_exception(failure);
    co_await adoptOldSales(owner, old);
    co_return co_await read();
}

QCoro::Task<QHash<QString, int>> countsOf(QString owner, QString caisseId, QStringList states, QString from,
                                          QString to) {
    const DeviceRecordList ventes = ventesList(ventesKey(caisseId));
    const std::function<QCoro::Task<QHash<QString, int>>()> read = [=] {
        return ventes.countByState(owner, states, from, to);
    };
    co_return co_await apresAnciennesVentes(owner, caisseId, read);
}

QCoro::Task<int> patchVente(QString owner, QString caisseId, QString venteId, Vente::Changes changes) {
    const DeviceRecordList ventes = ventesList(ventesKey(caisseId));
    co_return co_await ventes.patch(owner, onePatch(venteId, Vente::keysOf(changes)));
}

QJsonObject identite(const QJsonObject &object) {
    return object;
}

// Only a sale without any push mark is from before the push: every sale
// stored since carries "synced", false until pushed.
QList<DeviceRecordList::Patch> anterieuresPatches(const QList<QJsonObject> &ventes) {
    QList<DeviceRecordList::Patch> patches;
    for (const QJsonObject &vente : ventes) {
        if (vente.contains(QLatin1String("synced")))
            continue;
        Vente::Changes changes;
        changes.synced = true;
        if (vente.value(QLatin1String("annule")).toBool())
            changes.syncReversed = true;
        patches.append({vente.value(QLatin1String("id")).toString(), Vente::keysOf(changes)});
    }
    return patches;
}

QList<DeviceRecordList::Patch> historyPatches(const QList<Vente> &ventes) {
    QList<DeviceRecordList::Patch> patches;
    for (const Vente &vente : ventes) {
        if (vente.synced && (!vente.annule || vente.syncReversed))
            continue;
        Vente::Changes changes;
        changes.synced = true;
        if (vente.annule)
            changes.syncReversed = true;
        patches.append({vente.id, Vente::keysOf(changes)});
    }
    return patches;
}
} // namespace

QCoro::Task<QList<Caisse>> loadCaisses() {
    co_return co_await loadCaissesDe(account());
}

QCoro::Task<QList<Caisse>> loadCaissesDe(QString owner) {
    // The mark first: the rows read after it are at least as new, since
    // every write of the list sets it in the same commit.
    const QVariant mark = co_await Preferences::instance().valueFor(owner, kCaissesInitialisees);
    const bool stored = mark.typeId() == QMetaType::Bool && mark.toBool();
    const QList<Caisse> caisses = co_await storedCaisses(owner);
    if (!caisses.isEmpty() || stored)
        co_return caisses;
    // Under its fixed id, added only where absent: of two first readers,
    // the second finds the first one's register and keeps it as stored.
    const Caisse first = defaultCaisse(QDateTime::currentDateTime());
    DeviceRecordList::Batch lot(owner);
    lot.requireAbsent(caissesList(), first.id);
    lot.put(caissesList(), first.id, first.toJson());
    lot.setValue(kCaissesInitialisees, true);
    co_await lot.commit();
    co_return co_await storedCaisses(owner);
}

QCoro::Task<void> saveCaisses(QList<Caisse> caisses) {
    DeviceRecordList::Batch lot(account());
    lot.clear(caissesList());
    for (const DeviceRecordList::Row &row : rowsOf(caisses, caisseId))
        lot.put(caissesList(), row.id, row.record);
    lot.setValue(kCaissesInitialisees, true);
    co_await lot.commit();
}

QCoro::Task<void> enregistrerCaisse(Caisse caisse) {
    DeviceRecordList::Batch lot(account());
    lot.put(caissesList(), caisse.id, caisse.toJson());
    lot.setValue(kCaissesInitialisees, true);
    co_await lot.commit();
}

QCoro::Task<void> supprimerCaisse(QString caisseId, std::function<void()> avant) {
    if (co_await compterVentesEnAttente(caisseId) > 0)
        throw std::runtime_error("Cette caisse a des ventes pas encore envoyées à la finance. "
                                 "Synchronisez-les avant de la supprimer.");
    if (avant)
        avant();
    DeviceRecordList::Batch lot(account());
    lot.remove(caissesList(), caisseId);
    lot.setValue(kCaissesInitialisees, true);
    co_await lot.commit();
}

QCoro::Task<bool> caisseListee(QString compte, QString caisseId) {
    const QList<Caisse> caisses = co_await loadCaissesDe(compte);
    co_return std::any_of(caisses.begin(), caisses.end(),
                          [&caisseId](const Caisse &caisse) { return caisse.id == caisseId; });
}

QCoro::Task<QStringList> caissesAvecVentes(QString compte) {
    // The older single list "pos_ventes" is the default register's.
    const QStringList keys = co_await DeviceRecordList::keysWithPrefix(compte, kOldVentesKey);
    const QString prefixe = kOldVentesKey + QLatin1Char('_');
    QStringList ids;
    for (const QString &key : keys) {
        QString id;
        if (key == kOldVentesKey)
            id = kDefaultId;
        else if (key.startsWith(prefixe))
            id = key.mid(prefixe.size());
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    co_return ids;
}

QCoro::Task<QList<Serveur>> loadServeurs() {
    const QString owner = account();
    const QList<Serveur> serveurs = co_await serveursList().loadAs<Serveur>(owner, &Serveur::fromJson);
    // A PIN read in clear is stored again at once as its salted hash, in its
    // own row only.
    for (Serveur serveur : serveurs) {
        if (!serveur.pinConverti)
            continue;
        serveur.pinConverti = false;
        co_await serveursList().put(owner, serveur.id, serveur.toJson());
    }
    co_return serveurs;
}

QCoro::Task<void> saveServeurs(QList<Serveur> serveurs) {
    co_await serveursList().replaceAll(account(), rowsOf(serveurs, serveurId));
}

QCoro::Task<void> enregistrerServeur(Serveur serveur) {
    co_await serveursList().put(account(), serveur.id, serveur.toJson());
}

QCoro::Task<void> supprimerServeur(QString serveurId) {
    co_await serveursList().remove(account(), serveurId);
}

// Rows hold the customers oldest first, so remembering one is an append.
QCoro::Task<QList<PosClient>> loadClients() {
    QList<PosClient> clients = co_await clientsList().loadAs<PosClient>(account(), &PosClient::fromJson);
    std::reverse(clients.begin(), clients.end());
    co_return clients;
}

QCoro::Task<void> saveClients(QList<PosClient> clients) {
    std::reverse(clients.begin(), clients.end());
    co_await clientsList().replaceAll(account(), rowsOf(clients, clientKey));
}

QCoro::Task<void> upsertClient(QString nom, QString tel) {
    const PosClient client{nom.trimmed(), tel.trimmed()};
    if (client.nom.isEmpty() && client.tel.isEmpty())
        co_return;
    const QString id = clientKey(client);
    // Removed first so that the put appends it as the most recent; both in
    // one commit, so a kill between them never loses the customer.
    DeviceRecordList::Batch batch(account());
    batch.remove(clientsList(), id);
    batch.put(clientsList(), id, client.toJson());
    co_await batch.commit();
}

QCoro::Task<QList<Vente>> loadVentesCaisse(QString caisseId) {
    const QString owner = account();
    QList<Vente> ventes = co_await storedVentes(owner, ventesKey(caisseId));
    if (!ventes.isEmpty() || caisseId != kDefaultId)
        co_return ventes;
    const QList<Vente> old = co_await storedVentes(owner, kOldVentesKey);
    if (old.isEmpty())
        co_return ventes;
    co_await adoptOldSales(owner, old);
    co_return co_await storedVentes(owner, ventesKey(kDefaultId));
}

QCoro::Task<QList<Vente>> loadVentesCaisseDuJour(QString caisseId, QDate jour) {
    // Stored times are local ISO texts, so one day is one range of text.
    const QString from = jour.toString(Qt::ISODate);
    const QString to = jour.addDays(1).toString(Qt::ISODate);
    const QString owner = account();
    const DeviceRecordList ventes = ventesList(ventesKey(caisseId));
    const std::function<QCoro::Task<QList<Vente>>()> read = [=] {
        return ventes.loadBetweenAs<Vente>(owner, from, to, &Vente::fromJson);
    };
    co_return co_await apresAnciennesVentes(owner, caisseId, read);
}

namespace {
// A long period (a month holds thousands of sales) is read in slices of
// time, all started at once: each slice is decoded on a worker of its own,
// so the decoding, which is most of the wait, is shared among them.
template <typename Record>
QCoro::Task<QList<Record>> lireTranches(QString owner, QString caisseId, QList<QDateTime> bounds,
                                        std::function<Record(const QJsonObject &)> read) {
    const DeviceRecordList ventes = ventesList(ventesKey(caisseId));
    std::vector<QCoro::Task<QList<Record>>> tranches;
    tranches.reserve(size_t(bounds.size() - 1));
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i)
        tranches.push_back(
            ventes.loadBetweenAs<Record>(owner, placeOf(bounds.at(i)), placeOf(bounds.at(i + 1)), read));
    QList<Record> lues;
    for (QCoro::Task<QList<Record>> &tranche : tranches)
        lues.append(co_await tranche);
    co_return lues;
}

template <typename Record>
QCoro::Task<QList<Record>> loadCaisseEntre(QString caisseId, QDateTime debut, QDateTime fin,
                                           std::function<Record(const QJsonObject &)> read) {
    const QString owner = account();
    const QList<QDateTime> bounds = tranchesDe(debut, fin);
    const std::function<QCoro::Task<QList<Record>>()> lire = [=] {
        return lireTranches<Record>(owner, caisseId, bounds, read);
    };
    co_return co_await apresAnciennesVentes(owner, caisseId, lire);
}
} // namespace

QCoro::Task<QList<Vente>> loadVentesCaisseEntre(QString caisseId, QDateTime debut, QDateTime fin) {
    co_return co_await loadCaisseEntre<Vente>(caisseId, debut, fin, &Vente::fromJson);
}

QCoro::Task<QList<VenteChiffres>> loadChiffresCaisseEntre(QString caisseId, QDateTime debut, QDateTime fin) {
    co_return co_await loadCaisseEntre<VenteChiffres>(caisseId, debut, fin, &VenteChiffres::fromJson);
}

QCoro::Task<QList<Vente>> loadVentesEnAttente(QString compte, QString caisseId) {
    const DeviceRecordList ventes = ventesList(ventesKey(caisseId));
    const std::function<QCoro::Task<QList<Vente>>()> read = [=] {
        return ventes.loadInStatesAs<Vente>(compte, etatsEnAttente(), &Vente::fromJson);
    };
    co_return co_await apresAnciennesVentes(compte, caisseId, read);
}

QCoro::Task<int> compterVentesEnAttente(QString caisseId) {
    const QHash<QString, int> counts =
        co_await countsOf(account(), caisseId, etatsEnAttente(), QString(), QString());
    co_return compteSur(counts);
}

QCoro::Task<int> compterVentesValidesDuJour(QString caisseId, QDate jour) {
    const QString from = jour.toString(Qt::ISODate);
    const QString to = jour.addDays(1).toString(Qt::ISODate);
    const QHash<QString, int> counts = co_await countsOf(account(), caisseId, etatsValides(), from, to);
    co_return compteSur(counts);
}

QCoro::Task<VentesValides> totaliserVentesValides(QString caisseId, QDateTime debut, QDateTime fin) {
    const QString owner = account();
    const DeviceRecordList ventes = ventesList(ventesKey(caisseId));
    const QString from = placeOf(debut);
    const QString to = placeOf(fin);
    const std::function<QCoro::Task<QHash<QString, DeviceRecordList::StateSum>>()> read = [=] {
        return ventes.sumByState(owner, etatsValides(), QStringLiteral("$.total"), from, to);
    };
    const QHash<QString, DeviceRecordList::StateSum> sums =
        co_await apresAnciennesVentes(owner, caisseId, read);
    VentesValides valides;
    for (auto it = sums.begin(); it != sums.end(); ++it) {
        // A sale without a readable total fails the figures as it fails the loaders.
        if (it.key() == kIllisible || it.value().notNumbers > 0)
            throw FormatError(kVentesIllisibles);
        valides.nombre += it.value().count;
        valides.total += it.value().sum;
    }
    co_return valides;
}

QCoro::Task<double> totaliserVentesReservation(QString reservationId) {
    const QString owner = account();
    double total = 0;
    for (const Caisse &caisse : co_await loadCaisses()) {
        co_await adoptOldSalesOf(owner, caisse.id);
        const DeviceRecordList ventes = ventesList(ventesKey(caisse.id));
        const QHash<QString, DeviceRecordList::StateSum> sums =
            co_await ventes.sumByState(owner, etatsValides(), QStringLiteral("$.total"), QString(), QString(),
                                       QStringLiteral("$.reservationId"), reservationId);
        for (auto it = sums.begin(); it != sums.end(); ++it) {
            if (it.key() == kIllisible || it.value().notNumbers > 0)
                throw FormatError(kVentesIllisibles);
            total += it.value().sum;
        }
    }
    co_return total;
}

QCoro::Task<bool> caisseAVentes(QString caisseId) {
    const QString owner = account();
    co_await adoptOldSalesOf(owner, caisseId);
    const DeviceRecordList ventes = ventesList(ventesKey(caisseId));
    co_return co_await ventes.hasRecords(owner);
}

QCoro::Task<bool> marquerPoussee(QString compte, QString caisseId, QString venteId, bool contrepassation) {
    Vente::Changes changes;
    if (contrepassation)
        changes.syncReversed = true;
    else
        changes.synced = true;
    co_return co_await patchVente(compte, caisseId, venteId, changes) > 0;
}

QCoro::Task<bool> marquerPousseeApresRefus(QString compte, QString caisseId, QString venteId,
                                           bool contrepassation) {
    Vente::Changes changes;
    if (contrepassation)
        changes.syncReversed = true;
    else
        changes.synced = true;
    QJsonObject keys = Vente::keysOf(changes);
    keys.insert("syncCorps", QJsonValue::Null);
    keys.insert("syncEssai", QJsonValue::Null);
    const DeviceRecordList ventes = ventesList(ventesKey(caisseId));
    const int changed = co_await ventes.patch(compte, onePatch(venteId, keys));
    salesChanged();
    co_return changed > 0;
}

QCoro::Task<QList<Vente>> ventesRefusees(QString compte) {
    QStringList ids;
    ids.append(kDefaultId);
    const QList<Caisse> caisses = co_await storedCaisses(compte);
    for (const Caisse &caisse : caisses)
        if (!ids.contains(caisse.id))
            ids.append(caisse.id);
    QList<Vente> refusees;
    for (const QString &id : ids) {
        const DeviceRecordList ventes = ventesList(ventesKey(id));
        const QList<Vente> enAttente = co_await ventes.loadInStatesAs<Vente>(compte, etatsEnAttente(), &Vente::fromJson);
        for (Vente vente : enAttente)
            if (vente.syncRefus) {
                vente.caisseId = id;
                refusees.append(vente);
            }
    }
    co_return refusees;
}

QCoro::Task<bool> marquerRefusee(QString compte, QString caisseId, QString venteId, Vente::RefusPoussee refus) {
    QJsonObject keys;
    keys.insert("syncRefus", Vente::refusJson(refus));
    const DeviceRecordList ventes = ventesList(ventesKey(caisseId));
    const int changed = co_await ventes.patch(compte, onePatch(venteId, keys));
    salesChanged();
    co_return changed > 0;
}

QCoro::Task<bool> reprendreVenteRefusee(QString compte, QString caisseId, QString venteId, int essai,
                                        std::optional<QJsonObject> corps) {
    QJsonObject keys;
    keys.insert("syncRefus", QJsonValue::Null);
    keys.insert("syncEssai", essai);
    if (corps)
        keys.insert("syncCorps", *corps);
    const DeviceRecordList ventes = ventesList(ventesKey(caisseId));
    const int changed = co_await ventes.patch(compte, onePatch(venteId, keys));
    salesChanged();
    co_return changed > 0;
}

QCoro::Task<bool> abandonnerVenteRefusee(QString compte, QString caisseId, QString venteId, bool contrepassation,
                                         bool annule) {
    Vente::Changes changes;
    changes.synced = true;
    if (contrepassation || annule)
        changes.syncReversed = true;
    QJsonObject keys = Vente::keysOf(changes);
    keys.insert("syncRefus", QJsonValue::Null);
    keys.insert("syncCorps", QJsonValue::Null);
    // Given up before the ledger took it: a later cancellation posts no
    // reversal of it.
    if (!contrepassation)
        keys.insert("syncAbandon", true);
    const DeviceRecordList ventes = ventesList(ventesKey(caisseId));
    const int changed = co_await ventes.patch(compte, onePatch(venteId, keys));
    salesChanged();
    co_return changed > 0;
}

QCoro::Task<void> marquerTentees(QString compte, QString caisseId, QStringList venteIds) {
    if (venteIds.isEmpty())
        co_return;
    Vente::Changes changes;
    changes.syncAttempted = true;
    const QJsonObject keys = Vente::keysOf(changes);
    QList<DeviceRecordList::Patch> patches;
    for (const QString &id : venteIds)
        patches.append({id, keys});
    const DeviceRecordList ventes = ventesList(ventesKey(caisseId));
    co_await ventes.patch(compte, patches);
}

QCoro::Task<void> marquerHistoriquePousse(QString compte, QString caisseId) {
    co_await adoptOldSalesOf(compte, caisseId);
    const DeviceRecordList ventes = ventesList(ventesKey(caisseId));
    const QList<Vente> nonSoldees =
        co_await ventes.loadInStatesAs<Vente>(compte, etatsNonSoldes(), &Vente::fromJson);
    co_await ventes.patch(compte, historyPatches(nonSoldees));
}

QCoro::Task<void> marquerAnterieuresPoussees(QString compte, QString caisseId) {
    // The older single list is read as stored, before its sales are taken
    // over: the copy writes each with its push mark.
    if (caisseId == kDefaultId) {
        const DeviceRecordList anciennes = ventesList(kOldVentesKey);
        const QList<QJsonObject> stockees = co_await anciennes.load(compte);
        co_await anciennes.patch(compte, anterieuresPatches(stockees));
    }
    const DeviceRecordList ventes = ventesList(ventesKey(caisseId));
    const std::function<QCoro::Task<QList<QJsonObject>>()> read = [=] {
        return ventes.loadInStatesAs<QJsonObject>(compte, etatsEnAttente(), &identite);
    };
    const QList<QJsonObject> enAttente = co_await apresAnciennesVentes(compte, caisseId, read);
    co_await ventes.patch(compte, anterieuresPatches(enAttente));
}

QCoro::Task<void> saveVentesCaisse(QString caisseId, QList<Vente> ventes) {
    const DeviceRecordList list = ventesList(ventesKey(caisseId));
    co_await list.replaceAll(account(), venteRows(ventes));
    salesChanged();
}

QCoro::Task<void> ajouterVente(QString caisseId, Vente vente) {
    const DeviceRecordList ventes = ventesList(ventesKey(caisseId));
    co_await ventes.putAt(account(), vente.id, vente.toJson(), posMomentText(vente.createdAt));
    salesChanged();
}

void ajouterVenteAuLot(DeviceRecordList::Batch &lot, const Vente &vente) {
    const DeviceRecordList ventes = ventesList(ventesKey(vente.caisseId));
    lot.requirePresent(caissesList(), vente.caisseId);
    lot.requireAbsent(ventes, vente.id);
    lot.put(ventes, vente.id, vente.toJson(), posMomentText(vente.createdAt));
}

void ventesModifiees() {
    salesChanged();
}

QCoro::Task<bool> modifierVente(QString caisseId, QString venteId, Vente::Changes changes) {
    const int changed = co_await patchVente(account(), caisseId, venteId, changes);
    salesChanged();
    co_return changed > 0;
}

QCoro::Task<bool> marquerRecuEnvoye(QString caisseId, QString venteId) {
    Vente::Changes changes;
    changes.recuWaSent = true;
    co_return co_await modifierVente(caisseId, venteId, changes);
}

void annulerVenteAuLot(DeviceRecordList::Batch &lot, const QString &caisseId, const QString &venteId,
                       MotifAnnulation motif, const QDateTime &quand) {
    Vente::Changes changes;
    changes.annule = true;
    changes.motifAnnulation = motif;
    changes.annuleLe = quand;
    lot.patch(ventesList(ventesKey(caisseId)), venteId, Vente::keysOf(changes));
}

QCoro::Task<bool> annulerVente(QString caisseId, QString venteId, MotifAnnulation motif, QDateTime quand) {
    Vente::Changes changes;
    changes.annule = true;
    changes.motifAnnulation = motif;
    changes.annuleLe = quand;
    co_return co_await modifierVente(caisseId, venteId, changes);
}

QCoro::Task<QList<TableResto>> loadTables() {
    QList<TableResto> tables = co_await tablesList().loadAs<TableResto>(account(), &TableResto::fromJson);
    if (!tables.isEmpty())
        co_return tables;
    for (int numero = 1; numero <= 12; ++numero)
        tables.append(TableResto{numero, StatutTable::libre, {}, {}});
    co_return tables;
}

QCoro::Task<void> saveTables(QList<TableResto> tables) {
    co_await tablesList().replaceAll(account(), rowsOf(tables, tableId));
}

QCoro::Task<void> enregistrerTable(TableResto table) {
    const QString owner = account();
    // The default plan exists only in memory until stored: storing one table
    // alone would make it the whole plan.
    const QList<QJsonObject> stored = co_await tablesList().load(owner);
    if (stored.isEmpty())
        co_await saveTables(co_await loadTables());
    co_await tablesList().put(owner, tableId(table), table.toJson());
}

QCoro::Task<QStringList> caisseIdsWithDefault() {
    QStringList ids;
    ids.append(kDefaultId);
    const QList<Caisse> caisses = co_await loadCaisses();
    for (const Caisse &caisse : caisses)
        if (!ids.contains(caisse.id))
            ids.append(caisse.id);
    co_return ids;
}
