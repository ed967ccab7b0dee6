#include "pos_home.h"

#include <algorithm>
#include <stdexcept>

#include "core/api/api_exception.h"
#include "core/navigation/navigator.h"
#include "core/services/documents/url_opener.h"
#include "core/time/app_clock.h"
#include "core/services/documents/whatsapp.h"
#include "pos_jour.h"
#include "pos_storage.h"
#include "pos_sync_service.h"

namespace {
const bool registered = Navigator::registerScreen(QStringLiteral("PosDashboardPosScreen"),
                                                  QStringLiteral("features/pos/presentation/PosDashboardPosScreen.qml"));

// Ids are the creation time in milliseconds; one already taken (two adds in
// the same millisecond, a clock set back) moves on to the next free one.
template <typename Record> QString nouvelId(const QList<Record> &existants) {
    qint64 id = QDateTime::currentMSecsSinceEpoch();
    const auto pris = [&existants](const QString &candidat) {
        return std::any_of(existants.begin(), existants.end(), [&](const Record &r) { return r.id == candidat; });
    };
    while (pris(QString::number(id)))
        ++id;
    return QString::number(id);
}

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
    if (it == caisses.end())
        throw std::runtime_error("Cette caisse n'existe plus.");
    Caisse caisse = *it;
    caisse.nom = nom;
    co_await enregistrerCaisse(caisse);
}

QCoro::Task<void> retirerCaisse(QString caisseId) {
    const QList<Caisse> caisses = co_await loadCaisses();
    if (caisses.size() < 2)
        throw std::runtime_error("Gardez au moins une caisse.");
    // Refused while the register holds sales not yet pushed to finance.
    co_await supprimerCaisse(caisseId);
}

QCoro::Task<void> creerServeur(QString nom, QString pin, bool manager) {
    const QList<Serveur> serveurs = co_await loadServeurs();
    co_await enregistrerServeur(Serveur::nouveau(nouvelId(serveurs), nom, pin, manager));
}

QCoro::Task<void> retirerServeur(QString serveurId) {
    co_await supprimerServeur(serveurId);
}
} // namespace

PosHomeModel::PosHomeModel(QObject *parent) : QObject(parent) {
    Q_UNUSED(registered);
}

bool PosHomeModel::pinValide(const QString &pin) {
    return pin.size() == 4 && std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool PosHomeModel::ajouterCaisse(SaisieUnique *saisie, const QString &nom) {
    const QString propre = nom.trimmed();
    if (propre.isEmpty() || m_busy)
        return false;
    Envoi envoi = SaisieUnique::prendre(saisie);
    if (!envoi)
        return false;
    lancer([propre] { return creerCaisse(propre); }, &caissesProvider, &PosHomeModel::caisseAjoutee,
           std::move(envoi));
    return true;
}

bool PosHomeModel::renommerCaisse(SaisieUnique *saisie, const QString &caisseId, const QString &nom) {
    const QString propre = nom.trimmed();
    if (propre.isEmpty() || m_busy)
        return false;
    Envoi envoi = SaisieUnique::prendre(saisie);
    if (!envoi)
        return false;
    lancer([caisseId, propre] { return renommer(caisseId, propre); }, &caissesProvider,
           &PosHomeModel::caisseRenommee, std::move(envoi));
    return true;
}

void PosHomeModel::supprimerCaisse(const QString &caisseId) {
    if (!m_busy)
        lancer([caisseId] { return retirerCaisse(caisseId); }, &caissesProvider, nullptr);
}

bool PosHomeModel::ajouterServeur(SaisieUnique *saisie, const QString &nom, const QString &pin,
                                  bool manager) {
    const QString propre = nom.trimmed();
    if (propre.isEmpty() || !pinValide(pin) || m_busy)
        return false;
    Envoi envoi = SaisieUnique::prendre(saisie);
    if (!envoi)
        return false;
    lancer([propre, pin, manager] { return creerServeur(propre, pin, manager); }, &serveursProvider,
           &PosHomeModel::serveurAjoute, std::move(envoi));
    return true;
}

QString PosHomeModel::messageSuppressionCaisse(int ventes, int enAttente) {
    QString message;
    if (ventes == 0)
        message = QStringLiteral("Elle n'a aucune vente enregistrée sur cet appareil.");
    else if (ventes == 1)
        message = QStringLiteral("Sa vente enregistrée sur cet appareil disparaîtra de l'historique et du "
                                 "tableau de bord ; envoyée à la finance, elle y reste.");
    else
        message =
            QStringLiteral("Ses %1 ventes enregistrées sur cet appareil disparaîtront de l'historique et du "
                           "tableau de bord ; envoyées à la finance, elles y restent.")
                .arg(ventes);
    if (enAttente > 0)
        message += QStringLiteral("\n\n%1 vente(s) pas encore envoyée(s) à la finance : synchronisez-les "
                                  "avant de la supprimer.")
                       .arg(enAttente);
    return message;
}

QString PosHomeModel::messageSuppressionServeur(bool manager) {
    QString message =
        QStringLiteral("Son code PIN n'ouvrira plus la caisse. Ses ventes passées gardent son nom.");
    if (manager)
        message += QStringLiteral(" Il ne pourra plus accorder de remises ni d'annulations.");
    return message;
}

void PosHomeModel::demanderSuppressionCaisse(const QString &caisseId, const QString &nom) {
    lireSuppressionCaisse(this, caisseId, nom);
}

void PosHomeModel::demanderSuppressionServeur(const QString &serveurId) {
    lireSuppressionServeur(this, serveurId);
}

QCoro::Task<void> PosHomeModel::lireSuppressionCaisse(QPointer<PosHomeModel> self, QString caisseId,
                                                      QString nom) {
    int ventes = 0;
    int enAttente = 0;
    try {
        const QList<Vente> stockees = co_await loadVentesCaisse(caisseId);
        ventes = int(stockees.size());
        enAttente = int(std::count_if(stockees.begin(), stockees.end(), &PosSyncService::enAttente));
    } catch (...) {
        if (self)
            emit self->echec(failureText(std::current_exception(), QStringLiteral("Erreur inconnue")));
        co_return;
    }
    if (self)
        emit self->aConfirmer(QStringLiteral("caisse"), caisseId,
                              QStringLiteral("Supprimer la caisse « %1 » ?").arg(nom),
                              messageSuppressionCaisse(ventes, enAttente));
}

QCoro::Task<void> PosHomeModel::lireSuppressionServeur(QPointer<PosHomeModel> self, QString serveurId) {
    std::optional<Serveur> serveur;
    try {
        const QList<Serveur> serveurs = co_await loadServeurs();
        for (const Serveur &s : serveurs)
            if (s.id == serveurId)
                serveur = s;
    } catch (...) {
        if (self)
            emit self->echec(failureText(std::current_exception(), QStringLiteral("Erreur inconnue")));
        co_return;
    }
    if (!self || !serveur)
        co_return;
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
    setBusy(true);
    executer(std::move(operation), aRafraichir, fait, std::move(envoi));
}

QCoro::Task<void> PosHomeModel::executer(Operation operation, const ProviderDef *aRafraichir,
                                         void (PosHomeModel::*fait)(), Envoi envoi) {
    QPointer<PosHomeModel> self(this);
    QString failure;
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
        m_watch = container->watch(posDashProvider, {}, this);
        connect(m_watch->entry(), &ProviderEntry::changed, this, &PosDashboardModel::suivre);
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
    const QString texte = rapportWhatsApp(entry()->value().value<PosDashData>(), AppClock::now().date());
    envoyer(whatsAppUrl(QString(), texte));
}

QCoro::Task<void> PosDashboardModel::envoyer(QString url) {
    QPointer<PosDashboardModel> self(this);
    const bool ouvert = co_await UrlOpener::open(url);
    if (!ouvert && self)
        emit self->whatsAppIndisponible();
}
