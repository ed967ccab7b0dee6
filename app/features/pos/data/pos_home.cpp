/*
 * Carries out the point-of-sale home's writes and feeds its dashboard. An addition, a rename or a
 * removal enters through an invokable that checks its input, goes through lancer, which raises the
 * busy flag, and ends in executer, which awaits the storage coroutine, settles the dialog's token,
 * invalidates the changed list and reports the outcome. A deletion takes two steps: a demander
 * call reads what stands in its way and answers by signal, then the removal repeats those checks
 * on fresh data, as orders may have been opened in between. The dashboard model watches one
 * provider and rebuilds its view from it at each change.
 */
#include "pos_home.h"

#include <algorithm>
#include <stdexcept>

#include "core/api/api_exception.h"
#include "core/navigation/navigator.h"
#include "core/services/documents/url_opener.h"
#include "core/time/app_clock.h"
#include "core/services/documents/whatsapp.h"
#include "pos_jour.h"
#include "pos_sessions.h"
#include "pos_storage.h"
#include "pos_sync_service.h"

namespace {
// The registration happens as a side effect of initialising this constant, so no other code here
// has to call for it. The constructor below mentions the constant so that it counts as used.
const bool registered = Navigator::registerScreen(QStringLiteral("PosDashboardPosScreen"),
                                                  QStringLiteral("features/pos/presentation/PosDashboardPosScreen.qml"));

// Ids are the creation time in milliseconds; one already taken (two adds in
// the same millisecond, a clock set back) moves on to the next free one.
template <typename Record> QString nouvelId(const QList<Record> &existants) {
    qint64 id = QDateTime::currentMSecsSinceEpoch();
    const auto pris = [&existants](const QString &candidat) {
        return std::any_of(existants.begin(), existants.end(), [&](const Record &r) { return r.id == candidat; });
    };
    // Uniqueness is tested against the list passed in, so it holds only as far as that list is
    // current. With ids 1000 and 1001 taken and the clock at 1000, the loop ends on 1002.
    while (pris(QString::number(id)))
        ++id;
    return QString::number(id);
}

// These coroutines take their parameters by value: the frame then owns its copies, where a
// reference could dangle once the first wait has handed control back to the caller.
QCoro::Task<void> creerCaisse(QString nom) {
    const QList<Caisse> caisses = co_await loadCaisses();
    Caisse caisse;
    caisse.id = nouvelId(caisses);
    caisse.nom = nom;
    caisse.createdAt = QDateTime::currentDateTime();
    co_await enregistrerCaisse(caisse);
}

QCoro::Task<void> renommer(QString caisseId, QString nom) {
    const QList<Caisse> caisses = co_await loadCaisses();
    const auto it = std::find_if(caisses.begin(), caisses.end(), [&](const Caisse &c) { return c.id == caisseId; });
    // The save below is the one creerCaisse adds registers with, so a missing id is refused here
    // rather than risk writing a removed register back.
    if (it == caisses.end())
        throw std::runtime_error("Cette caisse n'existe plus.");
    // Starting from the stored record keeps the id and the creation date; only the name differs
    // when it is saved.
    Caisse caisse = *it;
    caisse.nom = nom;
    co_await enregistrerCaisse(caisse);
}

// What keeps a register from going: the open orders its session holds (in
// memory, or only stored on the device) and its selling screen open.
struct AttachesCaisse {
    int commandes = 0;
    bool ecranOuvert = false;
};

AttachesCaisse attachesDe(const QList<PosSession> &sessions, const QString &caisseId) {
    AttachesCaisse attaches;
    // Orders are summed over each session of the register, not taken from the first match: two
    // sessions with 2 and 1 open orders count for 3.
    for (const PosSession &session : sessions)
        if (session.caisse.id == caisseId)
            attaches.commandes += int(session.enCours().size());
    // Asked separately from the orders, because a selling screen can be open with no order
    // started.
    attaches.ecranOuvert = PosSessions::instance()->ouvertes().contains(caisseId);
    return attaches;
}

// The orders open in a waiter's name, and the names of their registers.
int commandesDuServeur(const QList<PosSession> &sessions, const QString &serveurId, QStringList *caisses) {
    int commandes = 0;
    for (const PosSession &session : sessions) {
        // A session without a waiter belongs to no one here, and one with nothing left to finish
        // is passed over along with its register's name.
        if (!session.serveur || session.serveur->id != serveurId || !session.aFinir())
            continue;
        commandes += int(session.enCours().size());
        // A name is listed once even when several sessions share it, while their orders still add
        // up. A caller that needs just the count may pass a null list.
        if (caisses && !caisses->contains(session.caisse.nom))
            caisses->append(session.caisse.nom);
    }
    return commandes;
}

// Checked again right before the register goes: an order opened on it
// meanwhile lives in memory until it is sold or abandoned. (Built outside
// the coroutine: GCC 12 mishandles lambdas made inside them.)
std::function<void()> verificationFinale(const QString &caisseId) {
    // The id is captured by value because the check runs later, when the reference received here
    // may no longer be valid.
    return [caisseId] {
        PosSessions *registre = PosSessions::instance();
        // A register that memory does not hold has nothing new to object to. Since the function
        // returns nothing, throwing is its one way to stop the removal.
        if (!registre->tient(caisseId))
            return;
        const PosSession *session = registre->session(caisseId);
        // A missing session counts as zero orders. The waiting sales are passed as 0 because this
        // check looks at memory alone; retirerCaisse has counted them from storage.
        const QString encore = PosHomeModel::refusSuppressionCaisse(
            session ? int(session->enCours().size()) : 0, registre->ouvertes().contains(caisseId), 0);
        throw std::runtime_error(encore.toStdString());
    };
}

QCoro::Task<void> retirerCaisse(QString caisseId) {
    const QList<Caisse> caisses = co_await loadCaisses();
    // Tested before the sessions or sales are read: with a single register left, the request ends
    // here whatever its id.
    if (caisses.size() < 2)
        throw std::runtime_error("Gardez au moins une caisse.");
    const QList<PosSession> sessions = co_await PosSessions::instance()->sessionsDuCompte();
    const int enAttente = co_await compterVentesEnAttente(caisseId);
    // Placed after the last read, so the open screens are seen as they are now. The session list
    // dates from before the sales were counted, which is one reason for verificationFinale.
    const AttachesCaisse attaches = attachesDe(sessions, caisseId);
    const QString refus = PosHomeModel::refusSuppressionCaisse(attaches.commandes, attaches.ecranOuvert, enAttente);
    if (!refus.isEmpty())
        throw std::runtime_error(refus.toStdString());
    // Refused too while the register holds sales that wait for the push.
    co_await supprimerCaisse(caisseId, verificationFinale(caisseId));
}

QCoro::Task<void> creerServeur(QString nom, QString pin, bool manager) {
    const QList<Serveur> serveurs = co_await loadServeurs();
    // The new id is free among the waiters only; registers draw theirs from their own list.
    co_await enregistrerServeur(Serveur::nouveau(nouvelId(serveurs), nom, pin, manager));
}

QCoro::Task<void> retirerServeur(QString serveurId) {
    const QList<PosSession> sessions = co_await PosSessions::instance()->sessionsDuCompte();
    QStringList caisses;
    // The first argument fills the list of names and the second is bound by reference, so the
    // called function sees the filled list whichever argument is evaluated first.
    QString refus = PosHomeModel::refusSuppressionServeur(commandesDuServeur(sessions, serveurId, &caisses), caisses);
    if (refus.isEmpty()) {
        // Memory again, right before the waiter goes, with no wait between.
        QList<PosSession> enMemoire;
        // The sessions are copied because commandesDuServeur works on values, as it does for those
        // read from storage.
        for (PosSession *session : PosSessions::instance()->sessions())
            enMemoire.append(*session);
        // The first pass may have left names behind; a refusal from the second should name the
        // registers it found itself.
        caisses.clear();
        refus = PosHomeModel::refusSuppressionServeur(commandesDuServeur(enMemoire, serveurId, &caisses), caisses);
    }
    if (!refus.isEmpty())
        throw std::runtime_error(refus.toStdString());
    co_await supprimerServeur(serveurId);
}
} // namespace

PosHomeModel::PosHomeModel(QObject *parent) : QObject(parent) {
    Q_UNUSED(registered);
}

bool PosHomeModel::pinValide(const QString &pin) {
    // Only the ASCII digits pass, where QChar::isDigit would also accept those of other scripts.
    // "0042" is valid; "12a4", "123" and " 1234" are not, as nothing is trimmed.
    return pin.size() == 4 && std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool PosHomeModel::ajouterCaisse(SaisieUnique *saisie, const QString &nom) {
    const QString propre = nom.trimmed();
    if (propre.isEmpty() || m_busy)
        return false;
    // The token is taken last, so a blank name or a busy model leaves it with the dialog for
    // another try.
    Envoi envoi = SaisieUnique::prendre(saisie);
    if (!envoi)
        return false;
    // The lambda is not a coroutine itself: it starts one and hands it a copy of the name, so its
    // capture need not outlive the call.
    lancer([propre] { return creerCaisse(propre); }, &caissesProvider, &PosHomeModel::caisseAjoutee,
           std::move(envoi));
    // True says that the write was launched, not that it worked; caisseAjoutee or echec tells
    // that.
    return true;
}

bool PosHomeModel::renommerCaisse(SaisieUnique *saisie, const QString &caisseId, const QString &nom) {
    const QString propre = nom.trimmed();
    if (propre.isEmpty() || m_busy)
        return false;
    Envoi envoi = SaisieUnique::prendre(saisie);
    if (!envoi)
        return false;
    // The id is not checked here. If the register has gone, renommer throws after reading the list
    // and the message comes out through echec.
    lancer([caisseId, propre] { return renommer(caisseId, propre); }, &caissesProvider,
           &PosHomeModel::caisseRenommee, std::move(envoi));
    return true;
}

// A call made while busy is dropped without a signal. Success has no signal of its own either,
// hence the nullptr: the refreshed list shows it.
void PosHomeModel::supprimerCaisse(const QString &caisseId) {
    if (!m_busy)
        lancer([caisseId] { return retirerCaisse(caisseId); }, &caissesProvider, nullptr);
}

bool PosHomeModel::ajouterServeur(SaisieUnique *saisie, const QString &nom, const QString &pin,
                                  bool manager) {
    const QString propre = nom.trimmed();
    // The name is judged after trimming but the PIN exactly as typed, so a stray space makes it
    // invalid.
    if (propre.isEmpty() || !pinValide(pin) || m_busy)
        return false;
    Envoi envoi = SaisieUnique::prendre(saisie);
    if (!envoi)
        return false;
    lancer([propre, pin, manager] { return creerServeur(propre, pin, manager); }, &serveursProvider,
           &PosHomeModel::serveurAjoute, std::move(envoi));
    return true;
}

QString PosHomeModel::messageSuppressionCaisse(int ventes) {
    if (ventes == 0)
        return QStringLiteral("Elle n'a aucune vente enregistrée sur cet appareil.");
    if (ventes == 1)
        return QStringLiteral("Sa vente enregistrée sur cet appareil disparaîtra de l'historique et du "
                              "tableau de bord ; envoyée à la finance, elle y reste.");
    return QStringLiteral("Ses %1 ventes enregistrées sur cet appareil disparaîtront de l'historique et du "
                          "tableau de bord ; envoyées à la finance, elles y restent.")
        .arg(ventes);
}

// The open screen is mentioned only when there are no orders, while waiting sales are added in
// either case. With 2 orders, the screen open and 1 waiting sale, the text has two paragraphs: the
// orders, then the sale.
QString PosHomeModel::refusSuppressionCaisse(int commandes, bool ecranOuvert, int enAttente) {
    QStringList raisons;
    if (commandes == 1)
        raisons.append(QStringLiteral("Elle a 1 commande ouverte : encaissez-la ou abandonnez-la d'abord."));
    else if (commandes > 1)
        raisons.append(QStringLiteral("Elle a %1 commandes ouvertes : encaissez-les ou abandonnez-les d'abord.")
                           .arg(commandes));
    else if (ecranOuvert)
        raisons.append(QStringLiteral("Son écran de vente est ouvert : fermez-le d'abord."));
    if (enAttente == 1)
        raisons.append(QStringLiteral("1 vente n'est pas encore envoyée à la finance : elle part dès que le "
                                      "serveur répond ; supprimez la caisse ensuite."));
    else if (enAttente > 1)
        raisons.append(QStringLiteral("%1 ventes ne sont pas encore envoyées à la finance : elles partent dès "
                                      "que le serveur répond ; supprimez la caisse ensuite.")
                           .arg(enAttente));
    return raisons.join(QStringLiteral("\n\n"));
}

QString PosHomeModel::refusSuppressionServeur(int commandes, const QStringList &caisses) {
    if (commandes <= 0)
        return {};
    QStringList noms;
    for (const QString &caisse : caisses)
        noms.append(QStringLiteral("« %1 »").arg(caisse));
    // For registers Bar and Terrasse this gives " sur « Bar », « Terrasse »". With no names it is
    // empty, and the sentence still reads correctly.
    const QString ou = noms.isEmpty() ? QString() : QStringLiteral(" sur ") + noms.join(QStringLiteral(", "));
    if (commandes == 1)
        return QStringLiteral("Il a 1 commande ouverte%1 : encaissez-la ou abandonnez-la d'abord.").arg(ou);
    // The number goes in first and the names last, so a register name that happens to contain a
    // percent marker is not substituted in turn.
    return QStringLiteral("Il a %1 commandes ouvertes%2 : encaissez-les ou abandonnez-les d'abord.")
        .arg(commandes)
        .arg(ou);
}

QString PosHomeModel::messageSuppressionServeur(bool manager) {
    QString message =
        QStringLiteral("Son code PIN n'ouvrira plus la caisse. Ses ventes passées gardent son nom.");
    if (manager)
        message += QStringLiteral(" Il ne pourra plus accorder de remises ni d'annulations.");
    return message;
}

// The busy flag is neither tested nor raised for these two questions, since they only read.
void PosHomeModel::demanderSuppressionCaisse(const QString &caisseId, const QString &nom) {
    lireSuppressionCaisse(this, caisseId, nom);
}

void PosHomeModel::demanderSuppressionServeur(const QString &serveurId) {
    lireSuppressionServeur(this, serveurId);
}

// Static, with a guarded pointer in place of this: the model can be destroyed while the reads
// wait, and each use of it afterwards tests the pointer first.
QCoro::Task<void> PosHomeModel::lireSuppressionCaisse(QPointer<PosHomeModel> self, QString caisseId,
                                                      QString nom) {
    int ventes = 0;
    int enAttente = 0;
    AttachesCaisse attaches;
    try {
        const QList<Vente> stockees = co_await loadVentesCaisse(caisseId);
        ventes = int(stockees.size());
        // One read serves both answers: the total for the question and the unsent part for the
        // refusal. With 12 stored sales of which 2 wait, the refusal wins and the 12 is not shown.
        enAttente = int(std::count_if(stockees.begin(), stockees.end(), &PosSyncService::enAttente));
        const QList<PosSession> sessions = co_await PosSessions::instance()->sessionsDuCompte();
        attaches = attachesDe(sessions, caisseId);
    } catch (...) {
        if (self)
            emit self->echec(failureText(std::current_exception(), QStringLiteral("Erreur inconnue")));
        co_return;
    }
    if (!self)
        co_return;
    const QString refus = refusSuppressionCaisse(attaches.commandes, attaches.ecranOuvert, enAttente);
    if (!refus.isEmpty())
        emit self->refusee(QStringLiteral("Impossible de supprimer la caisse « %1 »").arg(nom), refus);
    else
        emit self->aConfirmer(QStringLiteral("caisse"), caisseId,
                              QStringLiteral("Supprimer la caisse « %1 » ?").arg(nom),
                              messageSuppressionCaisse(ventes));
}

QCoro::Task<void> PosHomeModel::lireSuppressionServeur(QPointer<PosHomeModel> self, QString serveurId) {
    // Copied out of the list, which ends with the try block, because the name and the manager flag
    // are needed for the texts below.
    std::optional<Serveur> serveur;
    QList<PosSession> sessions;
    try {
        const QList<Serveur> serveurs = co_await loadServeurs();
        for (const Serveur &s : serveurs)
            if (s.id == serveurId)
                serveur = s;
        sessions = co_await PosSessions::instance()->sessionsDuCompte();
    } catch (...) {
        if (self)
            emit self->echec(failureText(std::current_exception(), QStringLiteral("Erreur inconnue")));
        co_return;
    }
    // A waiter no longer in the list ends the request quietly, as there is no name left to ask
    // about.
    if (!self || !serveur)
        co_return;
    QStringList caisses;
    const QString refus = refusSuppressionServeur(commandesDuServeur(sessions, serveurId, &caisses), caisses);
    if (!refus.isEmpty())
        emit self->refusee(QStringLiteral("Impossible de supprimer le serveur « %1 »").arg(serveur->nom), refus);
    else
        emit self->aConfirmer(QStringLiteral("serveur"), serveurId,
                              QStringLiteral("Supprimer le serveur « %1 » ?").arg(serveur->nom),
                              messageSuppressionServeur(serveur->manager));
}

void PosHomeModel::supprimerServeur(const QString &serveurId) {
    if (!m_busy)
        lancer([serveurId] { return retirerServeur(serveurId); }, &serveursProvider, nullptr);
}

void PosHomeModel::lancer(Operation operation, const ProviderDef *aRafraichir, void (PosHomeModel::*fait)(),
                          Envoi envoi) {
    // Raised before the coroutine starts, because a QCoro task runs at once up to its first wait.
    // An operation that finished without waiting would otherwise lower the flag first and leave it
    // raised for good.
    setBusy(true);
    executer(std::move(operation), aRafraichir, fait, std::move(envoi));
}

QCoro::Task<void> PosHomeModel::executer(Operation operation, const ProviderDef *aRafraichir,
                                         void (PosHomeModel::*fait)(), Envoi envoi) {
    // Taken before the first wait. After it the model may be gone, so the rest goes through this
    // pointer and the frame's own copies.
    QPointer<PosHomeModel> self(this);
    QString failure;
    // Stays null on success, and is handed to the token as it is. The local name hides the signal
    // echec, which is why the signal is emitted through self.
    std::exception_ptr echec;
    try {
        co_await operation();
    } catch (...) {
        echec = std::current_exception();
        failure = failureText(echec, QStringLiteral("Erreur inconnue"));
    }
    // Told before the dialog hears of it: it closes on the record made, and
    // the rest of a double click on its button goes nowhere.
    if (envoi)
        envoi->rendre(echec);
    // The list is read again even when the screen has gone meanwhile.
    if (failure.isEmpty())
        if (ProviderContainer *container = ProviderContainer::current())
            container->invalidate(*aRafraichir);
    if (!self)
        co_return;
    // Lowered before the outcome is told, so a handler of these signals can start the next
    // operation without being turned away as busy.
    self->setBusy(false);
    if (!failure.isEmpty())
        emit self->echec(failure);
    else if (fait)
        (self->*fait)();
}

void PosHomeModel::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

PosDashboardModel::PosDashboardModel(QObject *parent) : QObject(parent) {
    if (ProviderContainer *container = ProviderContainer::current()) {
        // Without a provider container there is no watch: the model then reports loading, with no
        // value and no error.
        m_watch = container->watch(posDashProvider, {}, this);
        connect(m_watch->entry(), &ProviderEntry::changed, this, &PosDashboardModel::suivre);
        // The entry may already hold a value, for which no change signal would come, so the view
        // is built once by hand.
        suivre();
    }
}

ProviderEntry *PosDashboardModel::entry() const {
    return m_watch ? m_watch->entry() : nullptr;
}

bool PosDashboardModel::loading() const {
    return !entry() || entry()->loading();
}

bool PosDashboardModel::hasValue() const {
    return entry() && entry()->hasValue();
}

QString PosDashboardModel::error() const {
    return entry() && entry()->hasError() ? entry()->error() : QString();
}

void PosDashboardModel::suivre() {
    // Without a value the last view is kept. The signal goes out regardless, because loading and
    // error share it.
    if (hasValue())
        m_view = posDashView(entry()->value().value<PosDashData>(), AppClock::now().date());
    emit changed();
}

void PosDashboardModel::refresh() {
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(posDashProvider);
}

void PosDashboardModel::envoyerRapport() {
    if (!hasValue())
        return;
    // The report is made from the raw figures, not from m_view, whose amounts are already
    // formatted text for the screen.
    const QString texte = rapportWhatsApp(entry()->value().value<PosDashData>(), AppClock::now().date());
    envoyer(whatsAppUrl(QString(), texte));
}

QCoro::Task<void> PosDashboardModel::envoyer(QString url) {
    QPointer<PosDashboardModel> self(this);
    const bool ouvert = co_await UrlOpener::open(url);
    // Only the failure to open is reported, and only if the model has outlived the wait.
    if (!ouvert && self)
        emit self->whatsAppIndisponible();
}
