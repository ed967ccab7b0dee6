#include "pos_sync_service.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/json/composed_text.h"
#include "core/offline/connectivity.h"
#include "core/session/view_only.h"
#include "core/storage/device_record_list.h"
#include "core/storage/preferences.h"
#include "pos_sales_events.h"
#include "pos_storage.h"

namespace {
const QString kTransactionsPath = QStringLiteral("/vovad/finance/transactions");
const QString kMigrationFlag = QStringLiteral("pos_sync_historique_migre");
// For the device, not an account: the history from before the push is set
// aside once on a device and never again, whoever signs in later.
const bool kMigrationFlagDeclared = KeyLifetimes::declare(
    kMigrationFlag, KeyLifetime::Device, "the sales from before the push were set aside, once per device");

// What the back end takes of a transaction's texts: a label on one line of
// 200 characters, notes of 10 000. The label holds the waiter's name as it
// was typed or pasted, the notes every product's name: each is made to fit,
// or a long name would get the sale refused.
constexpr int kLibelleMax = 200;
constexpr int kNotesMax = 10'000;

// The back end's refusal of a post, as the sale keeps it.
Vente::RefusPoussee refusDe(const ApiException &refus) {
    const QString motif = refus.message.trimmed();
    return {refus.statusCode,
            motif.isEmpty() ? QStringLiteral("Refusé par le serveur (erreur %1)").arg(refus.statusCode) : motif,
            QDateTime::currentDateTime(), false};
}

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
        notes += QStringLiteral(" \u00B7 Remise ") + vente.remise->labelCourt(vente.totalBrut);
    return notes + QStringLiteral(" \u00B7 ") + paymentNotes(vente);
}

QCoro::Task<QVariant> setFlag(QString compte, QString key) {
    const Preferences::Transform toTrue = [](const QVariant &) { return QVariant(true); };
    co_return co_await Preferences::instance().updateFor(compte, key, toTrue);
}

// Whether the account holds sales stored before the push existed. Every sale
// stored since carries its push mark ("synced", false until pushed), so a
// sale without one was never looked at by the push. The lists are read as
// stored, before anything rewrites them: "pos_ventes_" + each register's id,
// and for the default register, while its own list is empty, the older
// "pos_ventes" it takes its sales from.
QCoro::Task<bool> ventesAnterieuresALaPoussee(QString account, QList<Caisse> caisses) {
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

// The registers whose sales the push walks: the listed ones in stored
// order, then every register no longer listed whose sales are still stored
// (deleted, or listed only before), so that no stored sale is left out of
// the ledger for want of a register. The one-time setting aside of the
// history never walked those: their sales from before the push are set
// aside here as it would have.
QCoro::Task<QStringList> caissesAPousser(QString compte) {
    QStringList ids;
    const QList<Caisse> caisses = co_await loadCaissesDe(compte);
    for (const Caisse &caisse : caisses)
        ids.append(caisse.id);
    const QStringList stockees = co_await caissesAvecVentes(compte);
    for (const QString &id : stockees) {
        if (ids.contains(id))
            continue;
        co_await marquerAnterieuresPoussees(compte, id);
        ids.append(id);
    }
    co_return ids;
}
} // namespace

QJsonObject Vente::toFinanceTransaction() const {
    const QString libelle =
        serveurNom.isEmpty() ? QStringLiteral("Vente POS") : QStringLiteral("Vente POS \u00B7 ") + serveurNom;
    QJsonObject transaction{
        {"libelle", fittedLine(libelle, kLibelleMax)},
        {"type", "ENTREE"},
        {"categorie", "vente_pos"},
        {"montant", total},
        {"modePaiement", financeMode(modePaiement)},
        {"reference", id},
        {"datePaiement", withOffset(createdAt)},
        {"notes", fittedNote(saleNotes(*this), kNotesMax)},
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
        {"notes", fittedNote(notes, kNotesMax)},
    };
    if (!reservationId.isEmpty())
        reversal.insert("reservationId", reservationId);
    return reversal;
}

QJsonObject Vente::prochainEnvoi(const QDateTime &maintenant) const {
    if (syncCorps)
        return *syncCorps;
    return synced ? toFinanceReversal(maintenant) : toFinanceTransaction();
}

PosSyncService::PosSyncService(QObject *container) : QObject(container), m_etat(std::make_shared<Etat>()) {
    if (auto *providers = qobject_cast<ProviderContainer *>(container))
        m_etat->api = providers->notifier<ApiClient>();
    connect(&Preferences::instance(), &Preferences::accountChanged, this, [this] { ++m_etat->epoque; });
}

PosSyncService::~PosSyncService() {
    m_etat->vivant = false;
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
    co_await migrer(m_etat, Preferences::instance().account(), m_etat->epoque);
}

// Each register's sales not fully pushed are marked in one commit, in the
// space of the account it started under; the device's flag is set once all are.
QCoro::Task<bool> PosSyncService::migrer(EtatPartage etat, QString compte, quint64 epoque) {
    const std::optional<bool> done = co_await Preferences::instance().getBool(kMigrationFlag);
    if (!inchange(*etat, epoque))
        co_return false;
    if (done.value_or(false))
        co_return true;
    const QList<Caisse> caisses = co_await loadCaissesDe(compte);
    const bool anterieures = co_await ventesAnterieuresALaPoussee(compte, caisses);
    if (!inchange(*etat, epoque))
        co_return false;
    if (!anterieures) {
        // A fresh device, or a history set aside already (its mark lost):
        // sales that wait are the push's to send, now and at every sign-in.
        co_await setFlag(compte, kMigrationFlag);
        co_return true;
    }
    for (const Caisse &caisse : caisses) {
        if (!inchange(*etat, epoque))
            co_return false;
        co_await marquerHistoriquePousse(compte, caisse.id);
    }
    if (!inchange(*etat, epoque))
        co_return false;
    co_await setFlag(compte, kMigrationFlag);
    co_return true;
}

// Every stored sale that waits counts, its register listed or not: what
// the badge and the sign-out show is what the push will send.
QCoro::Task<int> PosSyncService::nombreNonSynchronisees() {
    co_await migrerHistoriqueSiNecessaire();
    const QString compte = Preferences::instance().account();
    int count = 0;
    const QStringList caisses = co_await caissesAPousser(compte);
    for (const QString &caisseId : caisses)
        count += co_await compterVentesEnAttente(caisseId);
    co_return count;
}

QCoro::Task<int> PosSyncService::synchroniser() {
    const EtatPartage etat = m_etat;
    const QString compte = Preferences::instance().account();
    while (m_running) {
        const bool memeCompte = m_runAccount == compte;
        const quint64 run = m_run;
        int posted = 0;
        // The end of an earlier run may still be on its way: this one's counts.
        while (m_lastFinished < run) {
            posted = co_await qCoro(this, &PosSyncService::runFinished);
            if (!etat->vivant)
                co_return posted;
        }
        if (memeCompte)
            co_return posted;
    }
    // Nobody signed in, or the call outlived its account while it waited.
    // A view as another user pushes nothing of that user's sales: the
    // user's own session does, with the user's own token.
    if (compte.isEmpty() || compte != Preferences::instance().account() || ViewOnly::active())
        co_return 0;
    m_running = true;
    etat->sansReponse = false;
    m_runAccount = compte;
    const quint64 run = ++m_run;
    int posted = 0;
    std::exception_ptr failure;
    try {
        posted = co_await pousser(etat, compte, etat->epoque);
    } catch (...) {
        failure = std::current_exception();
    }
    // The container ended meanwhile: nobody is left to tell.
    if (!etat->vivant)
        co_return posted;
    m_running = false;
    m_runAccount.clear();
    annoncerFin(run, posted);
    if (failure)
        std::rethrow_exception(failure);
    co_return posted;
}

// Told from the event loop, not from inside the run: a caller that joined
// it goes on from there, and may end the whole container (a sign-out, a
// restart) while the signal still had others to tell.
void PosSyncService::annoncerFin(quint64 run, int posted) {
    QMetaObject::invokeMethod(
        this,
        [this, run, posted] {
            m_lastFinished = run;
            emit runFinished(posted);
        },
        Qt::QueuedConnection);
}

QCoro::Task<int> PosSyncService::pousser(EtatPartage etat, QString compte, quint64 epoque) {
    if (!co_await migrer(etat, compte, epoque))
        co_return 0;
    int posted = 0;
    const QStringList caisses = co_await caissesAPousser(compte);
    for (const QString &caisseId : caisses) {
        if (!inchange(*etat, epoque))
            break;
        posted += co_await pousserCaisse(etat, compte, epoque, caisseId);
    }
    co_return posted;
}

QString PosSyncService::cleIdempotence(const QJsonObject &transaction, int essai) {
    const QString cle = cleIdempotence(transaction);
    return essai > 0 ? cle + QLatin1Char('#') + QString::number(essai + 1) : cle;
}

QCoro::Task<PosSyncService::Envoi> PosSyncService::poster(EtatPartage etat, QString compte, QJsonObject body,
                                                          int essai) {
    RequestOptions options;
    options.idempotencyKey = cleIdempotence(body, essai);
    options.account = compte;
    Envoi envoi;
    try {
        co_await etat->api->post(kTransactionsPath, body, options);
        envoi.poste = true;
    } catch (const ViewOnlyRefusal &) {
        // Not sent: a view began meanwhile; the account's next run posts it.
    } catch (const ApiException &refus) {
        // The session (401) and a back end that asks to wait (429) or fails
        // (5xx) stop the run; any other status refuses this post for good.
        const bool passager = refus.statusCode == 401 || refus.statusCode == 429 || refus.statusCode >= 500;
        etat->sansReponse = refus.statusCode == 429 || refus.statusCode >= 500;
        if (!passager)
            envoi.refus = refusDe(refus);
    } catch (const AccountChangedError &) {
    } catch (...) {
        etat->sansReponse = true;
    }
    co_return envoi;
}

// The register's waiting sales one after the other, read without the rest
// of its history; the first failure left unanswered (or the back end's own,
// or its asking to wait) leaves the rest for a later run, while a sale the
// back end refuses for good keeps its refusal and the ones after it go on. Each
// success marks only that sale's flag, on the record as stored now, so what
// was appended or cancelled meanwhile stays. A post goes out only while the
// run's account is signed in (with its token), and a sale it took is marked
// in that account's space even if the account changed during the post.
//
// A post whose answer is lost, or a run killed while it posts, may have put
// the sale in the ledger all the same: the new sales are marked as attempted,
// in one commit, before any is posted. One of them cancelled before a later
// run marks it pushed is posted again (the ledger keeps the same transaction
// once) and then taken back, so it never stays there as money in.
QCoro::Task<int> PosSyncService::pousserCaisse(EtatPartage etat, QString compte, quint64 epoque,
                                               QString caisseId) {
    const QList<Vente> ventes = co_await loadVentesEnAttente(compte, caisseId);
    if (!inchange(*etat, epoque))
        co_return 0;
    QStringList nouvelles;
    for (const Vente &vente : ventes)
        if (!vente.synced && !vente.annule && !vente.syncAttempted)
            nouvelles.append(vente.id);
    co_await marquerTentees(compte, caisseId, nouvelles);
    int posted = 0;
    for (const Vente &vente : ventes) {
        if (!enAttente(vente))
            continue;
        // Refused for good: it waits for the user, and the sales after it go on.
        if (vente.syncRefus)
            continue;
        // Given up by the user: its cancellation is not posted either.
        if (vente.syncAbandon) {
            co_await marquerPoussee(compte, caisseId, vente.id, true);
            continue;
        }
        const bool corrige = vente.syncCorps.has_value() || vente.syncEssai > 0;
        if (!vente.synced) {
            if (!inchange(*etat, epoque))
                break;
            const QJsonObject transaction = vente.prochainEnvoi(QDateTime::currentDateTime());
            const Envoi envoi = co_await poster(etat, compte, transaction, vente.syncEssai);
            if (envoi.refus) {
                co_await marquerRefusee(compte, caisseId, vente.id, *envoi.refus);
                continue;
            }
            if (!envoi.poste)
                break;
            if (corrige)
                co_await marquerPousseeApresRefus(compte, caisseId, vente.id, false);
            else
                co_await marquerPoussee(compte, caisseId, vente.id, false);
            ++posted;
            if (!vente.annule)
                continue;
        }
        if (!inchange(*etat, epoque))
            break;
        // Its reversal: the correction kept is the reversal's once the sale is pushed.
        const QJsonObject reversal = vente.synced ? vente.prochainEnvoi(QDateTime::currentDateTime())
                                                  : vente.toFinanceReversal(QDateTime::currentDateTime());
        const int essai = vente.synced ? vente.syncEssai : 0;
        const Envoi envoi = co_await poster(etat, compte, reversal, essai);
        if (envoi.refus) {
            Vente::RefusPoussee refus = *envoi.refus;
            refus.contrepassation = true;
            co_await marquerRefusee(compte, caisseId, vente.id, refus);
            continue;
        }
        if (!envoi.poste)
            break;
        if (vente.synced && corrige)
            co_await marquerPousseeApresRefus(compte, caisseId, vente.id, true);
        else
            co_await marquerPoussee(compte, caisseId, vente.id, true);
        ++posted;
    }
    co_return posted;
}

namespace {
struct RetryDelays {
    std::chrono::milliseconds first = VentesNonSyncNotifier::kFirstRetryDelay;
    std::chrono::milliseconds longest = VentesNonSyncNotifier::kLongestRetryDelay;
};
RetryDelays &retryDelays() {
    static RetryDelays delays;
    return delays;
}
} // namespace

void VentesNonSyncNotifier::setRetryDelays(std::chrono::milliseconds first,
                                           std::chrono::milliseconds longest) {
    retryDelays() = RetryDelays{first, longest};
}

VentesNonSyncNotifier::VentesNonSyncNotifier(QObject *container)
    : QObject(container), m_delay(retryDelays().first) {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        m_delay = std::min(m_delay * 2, retryDelays().longest);
        relancer();
    });
    // Queued: the request that succeeded finishes before the push starts.
    connect(
        &BackEndReach::instance(), &BackEndReach::answered, this,
        [this] {
            if (m_enRetard)
                relancer();
        },
        Qt::QueuedConnection);
    if (auto *providers = qobject_cast<ProviderContainer *>(container))
        connect(providers->notifier<Connectivity>(), &Connectivity::offlineChanged, this,
                [this](bool offline, bool wasOffline, bool wasKnown) {
                    if (wasKnown && wasOffline && !offline)
                        lancer();
                });
    // Another account's sales are not this one's to wait for.
    connect(&Preferences::instance(), &Preferences::accountChanged, this, [this] { apresPoussee(false); });
}

void VentesNonSyncNotifier::relancer() {
    auto *container = qobject_cast<ProviderContainer *>(parent());
    if (container && container->notifier<Connectivity>()->offline()) {
        // Coming back online starts it.
        m_retry.stop();
        m_enRetard = true;
        return;
    }
    lancer();
}

std::chrono::milliseconds VentesNonSyncNotifier::prochainEssaiDans() const {
    return m_retry.isActive() ? std::chrono::milliseconds(m_retry.remainingTime())
                              : std::chrono::milliseconds(0);
}

// A push left unanswered plans the next, each delay twice the one before;
// one that was answered, refused included, ends the series and waits for
// the next sale or sign-in.
void VentesNonSyncNotifier::apresPoussee(bool sansReponse) {
    const bool premiere = !m_enRetard;
    m_enRetard = sansReponse;
    if (!sansReponse) {
        m_retry.stop();
        return;
    }
    if (premiere)
        m_delay = retryDelays().first;
    if (!m_retry.isActive())
        m_retry.start(m_delay);
}

void VentesNonSyncNotifier::rafraichir() {
    if (auto *container = qobject_cast<ProviderContainer *>(parent()))
        container->invalidate(ventesNonSyncProvider);
}

QCoro::Task<int> VentesNonSyncNotifier::synchroniser() {
    QPointer<VentesNonSyncNotifier> self(this);
    auto *container = qobject_cast<ProviderContainer *>(parent());
    PosSyncService *service = container->notifier<PosSyncService>();
    m_retry.stop();
    int posted = 0;
    try {
        posted = co_await service->synchroniser();
    } catch (...) {
        if (self) {
            apresPoussee(service->arreteeSansReponse());
            rafraichir();
        }
        throw;
    }
    if (self) {
        apresPoussee(service->arreteeSansReponse());
        rafraichir();
    }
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
        ref.listen(&PosSalesEvents::instance(), &PosSalesEvents::changed);
        if (Preferences::instance().account().isEmpty())
            co_return 0;
        co_return co_await ref.container()->notifier<PosSyncService>()->nombreNonSynchronisees();
    },
    false);

const ProviderDef ventesPosReservationProvider(
    QStringLiteral("ventesPosReservationProvider"), [](ProviderRef &ref) -> QCoro::Task<QVariant> {
        const QString reservationId = ref.arg().toString();
        co_return co_await totaliserVentesReservation(reservationId);
    });
