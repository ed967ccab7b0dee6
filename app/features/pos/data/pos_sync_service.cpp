#include "pos_sync_service.h"

#include <QCoro/QCoroSignal>

#include "core/api/api_client.h"
#include "core/storage/device_record_list.h"
#include "core/storage/preferences.h"
#include "pos_storage.h"

namespace {
const QString kTransactionsPath = QStringLiteral("/vovad/finance/transactions");
const QString kMigrationFlag = QStringLiteral("pos_sync_historique_migre");
// For the device, not an account: the history from before the push is set
// aside once on a device and never again, whoever signs in later.
const bool kMigrationFlagDeclared = KeyLifetimes::declare(
    kMigrationFlag, KeyLifetime::Device, "the sales from before the push were set aside, once per device");

QString financeMode(ModePaiement mode) {
    switch (mode) {
    case ModePaiement::especes:
        return QStringLiteral("especes");
    case ModePaiement::carte:
        return QStringLiteral("carte");
    default:
        return QStringLiteral("mobile_money");
    }
}

// With its offset, so the ledger places it at the same instant whatever the
// back end's own zone.
QString withOffset(const QDateTime &moment) {
    return moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString wholeNumber(double value) {
    return QString::number(qint64(std::round(value)));
}

// The payment part of the notes: one mode, or every part of a mixed payment
// with its amount, so the ledger shows what really came in each way.
QString paymentNotes(const Vente &vente) {
    if (vente.paiementsMixtes.size() < 2)
        return labelOf(modePaiementLabels(), vente.modePaiement);
    QStringList parts;
    for (const PaiementLigne &part : vente.paiementsMixtes)
        parts.append(labelOf(modePaiementLabels(), part.mode) + QLatin1Char(' ') + wholeNumber(part.montant) +
                     QStringLiteral(" F"));
    return QStringLiteral("Paiement mixte : ") + parts.join(QStringLiteral(" + "));
}

QString saleNotes(const Vente &vente) {
    qint64 articles = 0; // each line is bounded, not their number
    QStringList lignes;
    for (const LigneVente &ligne : vente.lignes) {
        articles += ligne.quantite;
        lignes.append(QString::number(ligne.quantite) + QStringLiteral("\u00D7 ") + ligne.nomProduit);
    }
    QString notes = QString::number(articles) + QStringLiteral(" article(s) \u2014 ") + lignes.join(QStringLiteral(", "));
    if (vente.remise)
        notes += QStringLiteral(" \u00B7 Remise ") + vente.remise->labelCourt();
    return notes + QStringLiteral(" \u00B7 ") + paymentNotes(vente);
}

// Whether the account holds sales stored before the push existed. Every sale
// stored since carries its push mark ("synced", false until pushed), so a
// sale without one was never looked at by the push. The lists are read as
// stored, before anything rewrites them: "pos_ventes_" + each register's id,
// and for the default register, while its own list is empty, the older
// "pos_ventes" it takes its sales from.
QCoro::Task<bool> ventesAnterieuresALaPoussee(QList<Caisse> caisses) {
    const QString account = Preferences::instance().account();
    const QString unreadable = QStringLiteral("Liste des ventes illisible");
    const DeviceRecordList older(QStringLiteral("pos_ventes"), unreadable);
    for (const Caisse &caisse : caisses) {
        const DeviceRecordList ventes(QStringLiteral("pos_ventes_") + caisse.id, unreadable);
        QList<QJsonObject> stored = co_await ventes.load(account);
        if (stored.isEmpty() && caisse.id == QLatin1String("default"))
            stored = co_await older.load(account);
        for (const QJsonObject &vente : stored)
            if (!vente.contains(QLatin1String("synced")))
                co_return true;
    }
    co_return false;
}

QCoro::Task<void> marquer(QString caisseId, QString venteId, bool reversal) {
    Vente::Changes changes;
    if (reversal)
        changes.syncReversed = true;
    else
        changes.synced = true;
    co_await modifierVente(caisseId, venteId, changes);
}
} // namespace

QJsonObject Vente::toFinanceTransaction() const {
    QJsonObject transaction{
        {"libelle", serveurNom.isEmpty() ? QStringLiteral("Vente POS") : QStringLiteral("Vente POS \u00B7 ") + serveurNom},
        {"type", "ENTREE"},
        {"categorie", "vente_pos"},
        {"montant", total},
        {"modePaiement", financeMode(modePaiement)},
        {"reference", id},
        {"datePaiement", withOffset(createdAt)},
        {"notes", saleNotes(*this)},
    };
    if (!reservationId.isEmpty())
        transaction.insert("reservationId", reservationId);
    return transaction;
}

QJsonObject Vente::toFinanceReversal(const QDateTime &maintenant) const {
    QString notes = QStringLiteral("Contre-passation de la vente ") + id;
    if (motifAnnulation)
        notes += QStringLiteral(" \u00B7 Motif : ") + labelOf(motifAnnulationLabels(), *motifAnnulation);
    QJsonObject reversal{
        {"libelle", "Annulation vente POS"},
        {"type", "SORTIE"},
        {"categorie", "vente_pos"},
        {"montant", total},
        {"modePaiement", financeMode(modePaiement)},
        {"reference", id + QStringLiteral("-annulation")},
        {"datePaiement", withOffset(annuleLe.isValid() ? annuleLe : maintenant)},
        {"notes", notes},
    };
    if (!reservationId.isEmpty())
        reversal.insert("reservationId", reservationId);
    return reversal;
}

PosSyncService::PosSyncService(QObject *container) : QObject(container) {
    if (auto *providers = qobject_cast<ProviderContainer *>(container))
        m_api = providers->notifier<ApiClient>();
}

// A sale cancelled before it was marked pushed waits too when its post was
// attempted: its answer may have been lost after the ledger took it.
bool PosSyncService::enAttente(const Vente &vente) {
    if (!vente.synced)
        return !vente.annule || vente.syncAttempted;
    return vente.annule && !vente.syncReversed;
}

QString PosSyncService::cleIdempotence(const QJsonObject &transaction) {
    return QStringLiteral("pos-finance-") + transaction.value("reference").toString();
}

QCoro::Task<void> PosSyncService::migrerHistoriqueSiNecessaire() {
    const std::optional<bool> done = co_await Preferences::instance().getBool(kMigrationFlag);
    if (done.value_or(false))
        co_return;
    const QList<Caisse> caisses = co_await loadCaisses();
    if (!co_await ventesAnterieuresALaPoussee(caisses)) {
        // A fresh device, or a history set aside already (its mark lost):
        // sales that wait are the push's to send, now and at every sign-in.
        co_await Preferences::instance().setBool(kMigrationFlag, true);
        co_return;
    }
    for (const Caisse &caisse : caisses) {
        const QList<Vente> ventes = co_await loadVentesCaisse(caisse.id);
        for (const Vente &vente : ventes) {
            if (vente.synced && (!vente.annule || vente.syncReversed))
                continue;
            Vente::Changes changes;
            changes.synced = true;
            if (vente.annule)
                changes.syncReversed = true;
            co_await modifierVente(caisse.id, vente.id, changes);
        }
    }
    co_await Preferences::instance().setBool(kMigrationFlag, true);
}

QCoro::Task<int> PosSyncService::nombreNonSynchronisees() {
    co_await migrerHistoriqueSiNecessaire();
    int count = 0;
    const QList<Caisse> caisses = co_await loadCaisses();
    for (const Caisse &caisse : caisses) {
        const QList<Vente> ventes = co_await loadVentesCaisse(caisse.id);
        count += int(std::count_if(ventes.begin(), ventes.end(), &PosSyncService::enAttente));
    }
    co_return count;
}

QCoro::Task<int> PosSyncService::synchroniser() {
    if (m_running)
        co_return co_await qCoro(this, &PosSyncService::runFinished);
    m_running = true;
    int posted = 0;
    std::exception_ptr failure;
    try {
        posted = co_await pousser();
    } catch (...) {
        failure = std::current_exception();
    }
    m_running = false;
    emit runFinished(posted);
    if (failure)
        std::rethrow_exception(failure);
    co_return posted;
}

// A run belongs to the account it started under: once another account is
// signed in, the client's token is that account's, and the lists read and
// marked are its own. The run stops there, before sending anything more;
// what it left waits for its account's next run.
QCoro::Task<int> PosSyncService::pousser() {
    const QString account = Preferences::instance().account();
    co_await migrerHistoriqueSiNecessaire();
    int posted = 0;
    const QList<Caisse> caisses = co_await loadCaisses();
    for (const Caisse &caisse : caisses) {
        if (Preferences::instance().account() != account)
            break;
        posted += co_await pousserCaisse(caisse.id, account);
    }
    co_return posted;
}

QCoro::Task<bool> PosSyncService::poster(QJsonObject body) {
    RequestOptions options;
    options.idempotencyKey = cleIdempotence(body);
    try {
        co_await m_api->post(kTransactionsPath, body, options);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

// The register's waiting sales one after the other; the first failure leaves
// the rest for a later run. Each success marks only that sale's flag, on the
// record as stored now, so what was appended or cancelled meanwhile stays.
//
// A post whose answer is lost, or a run killed while it posts, may have put
// the sale in the ledger all the same: the new sales are marked as attempted,
// in one commit, before any is posted. One of them cancelled before a later
// run marks it pushed is posted again (the ledger keeps the same transaction
// once) and then taken back, so it never stays there as money in.
QCoro::Task<int> PosSyncService::pousserCaisse(QString caisseId, QString account) {
    const auto sousLeCompte = [account] { return Preferences::instance().account() == account; };
    const QList<Vente> ventes = co_await loadVentesCaisse(caisseId);
    if (!sousLeCompte())
        co_return 0;
    QStringList nouvelles;
    for (const Vente &vente : ventes)
        if (!vente.synced && !vente.annule && !vente.syncAttempted)
            nouvelles.append(vente.id);
    if (!nouvelles.isEmpty()) {
        Vente::Changes tentees;
        tentees.syncAttempted = true;
        co_await modifierVentes(caisseId, nouvelles, tentees);
    }
    int posted = 0;
    for (const Vente &vente : ventes) {
        if (!enAttente(vente))
            continue;
        // Left unmarked when the account changed during the post: sent
        // again under its account, the ledger keeps it once.
        if (!vente.synced) {
            if (!sousLeCompte())
                break;
            const QJsonObject transaction = vente.toFinanceTransaction();
            const bool sent = co_await poster(transaction);
            if (!sent || !sousLeCompte())
                break;
            co_await marquer(caisseId, vente.id, false);
            ++posted;
            if (!vente.annule)
                continue;
        }
        if (!sousLeCompte())
            break;
        const QJsonObject reversal = vente.toFinanceReversal(QDateTime::currentDateTime());
        const bool sent = co_await poster(reversal);
        if (!sent || !sousLeCompte())
            break;
        co_await marquer(caisseId, vente.id, true);
        ++posted;
    }
    co_return posted;
}

void VentesNonSyncNotifier::rafraichir() {
    if (auto *container = qobject_cast<ProviderContainer *>(parent()))
        container->invalidate(ventesNonSyncProvider);
}

QCoro::Task<int> VentesNonSyncNotifier::synchroniser() {
    auto *container = qobject_cast<ProviderContainer *>(parent());
    int posted = 0;
    try {
        posted = co_await container->notifier<PosSyncService>()->synchroniser();
    } catch (...) {
        rafraichir();
        throw;
    }
    rafraichir();
    co_return posted;
}

namespace {
QCoro::Task<void> runDetached(VentesNonSyncNotifier *notifier) {
    try {
        co_await notifier->synchroniser();
    } catch (...) {
        // Nothing is lost: what failed waits for the next run.
    }
}
} // namespace

void VentesNonSyncNotifier::lancer() {
    runDetached(this);
}

// Kept for the whole run, so it follows the account: another account's
// badge never shows this one's count, and nobody signed in has none.
const ProviderDef ventesNonSyncProvider(
    QStringLiteral("ventesNonSyncProvider"),
    [](ProviderRef &ref) -> QCoro::Task<QVariant> {
        ref.listen(&Preferences::instance(), &Preferences::accountChanged);
        if (Preferences::instance().account().isEmpty())
            co_return 0;
        co_return co_await ref.container()->notifier<PosSyncService>()->nombreNonSynchronisees();
    },
    false);
