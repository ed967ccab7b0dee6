/*
 * Drives four QML models of the till: a waiter signing in by PIN, today's sales of a register, the
 * cancellation of a sale, and the list of registers. Their reads and writes run in coroutines that
 * hold the model through a QPointer, so a screen closed meanwhile just misses the answer. The
 * answer comes back through the model's own methods, which store it and emit changed(). Both PIN
 * sheets own a PinPad and give it their own check; its accepte signal then names the waiter or
 * unlocks the cancellation. A cancellation runs in the order charger(), unlocking, confirmer(),
 * enregistre(), and ends with termine() if the sheet is still shown.
 */
#include "pos_backoffice.h"

#include <QPointer>
#include <algorithm>
#include <vector>

#include "core/api/api_exception.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/theme/formats.h"
#include "core/time/app_clock.h"
#include "pos_checkout.h"
#include "pos_storage.h"
#include "pos_sync_service.h"

namespace {
// Runs while the program's static objects are set up, before any model here exists. The && stops
// at the first registration that returns false, so the second screen depends on the first.
const bool registered =
    Navigator::registerScreen(QStringLiteral("PosHomeScreen"), QStringLiteral("features/pos/presentation/PosHomeScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("PosHistoriqueScreen"),
                              QStringLiteral("features/pos/presentation/PosHistoriqueScreen.qml"));

QString failureOf(std::exception_ptr error) {
    return failureText(error, QStringLiteral("Erreur inconnue"));
}

// "1 000 F": the short form of the sale lines.
QString shortMoney(double amount) {
    QString text = Formats::money(amount);
    text.replace(QStringLiteral("FCFA"), QStringLiteral("F"));
    return text;
}

// The pointer is tested after the wait, not before: the model may be destroyed while the registers
// are being read.
QCoro::Task<void> readCaisses(QPointer<PosCaissesModel> model) {
    try {
        const QList<Caisse> caisses = co_await loadCaisses();
        if (model)
            model->setCaisses(caisses);
    } catch (...) {
        if (model)
            model->echec(failureOf(std::current_exception()));
    }
}

QCoro::Task<void> saveCancellation(QPointer<AnnulationModel> model, QString caisseId, QString venteId,
                                   QDate jour, MotifAnnulation motif) {
    // Empty means the cancellation was stored; enregistre() tells success from failure by this
    // text alone.
    QString failure;
    try {
        // Its stock goes back with it, queued in the same commit.
        co_await PosEncaissement::annuler(caisseId, venteId, jour, motif, QDateTime::currentDateTime());
    } catch (...) {
        failure = failureOf(std::current_exception());
    }
    // Only the report depends on the model. The cancellation itself was started from copies of the
    // ids, so it finishes even if the sheet is gone.
    if (model)
        model->enregistre(failure);
}
} // namespace

// The role is tested before the PIN, so an ordinary waiter's correct PIN gives false, and so does
// an empty list.
bool pinDeManager(const QList<Serveur> &serveurs, const QString &pin) {
    return std::any_of(serveurs.begin(), serveurs.end(),
                       [&pin](const Serveur &s) { return s.manager && s.verifierPin(pin); });
}

PinPad::PinPad(QObject *parent) : QObject(parent) {
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &PinPad::tick);
}

void PinPad::appendDigit(const QString &digit) {
    if (m_attente > 0 || m_digits.size() >= 4)
        return;
    m_digits += digit;
    m_erreur = false;
    emit changed();
    if (m_digits.size() < 4)
        return;
    // A pad whose check was never set refuses every PIN. On success the digits are cleared before
    // accepte goes out, so a listener finds the pad empty and the count of mistakes back at zero.
    if (check && check(m_digits)) {
        m_echecs = 0;
        m_digits.clear();
        emit changed();
        emit accepte();
    } else {
        refuse();
    }
}

void PinPad::refuse() {
    m_digits.clear();
    m_erreur = true;
    ++m_echecs;
    if (m_echecs >= kEssaisLibres) {
        // With the constants of the header, the third mistake waits 30 s, the fourth 60, the fifth
        // 120, the sixth 240, and the seventh gives 480, cut to 300. The shift stops at 4 so that
        // a long run of mistakes cannot overflow the int.
        m_attente = std::min(kAttenteMax, kPremiereAttente << std::min(m_echecs - kEssaisLibres, 4));
        m_timer.start();
    }
    emit changed();
}

// Called once a second while the wait runs. The end of the wait leaves m_echecs alone, so the next
// wrong PIN waits longer instead of starting over with free tries.
void PinPad::tick() {
    if (--m_attente <= 0) {
        m_attente = 0;
        m_timer.stop();
    }
    emit changed();
}

void PinPad::backspace() {
    if (m_digits.isEmpty())
        return;
    m_digits.chop(1);
    emit changed();
}

// Clears what was typed, but neither the count of mistakes nor a running wait: choosing another
// waiter must not be a way round the delay.
void PinPad::vider() {
    m_digits.clear();
    m_erreur = false;
    emit changed();
}

ServeurPinModel::ServeurPinModel(QObject *parent) : QObject(parent) {
    Q_UNUSED(registered);
    m_pad.check = [this](const QString &pin) {
        return m_selection >= 0 && m_serveurs.at(m_selection).verifierPin(pin);
    };
    // The check passes only with a waiter selected, which is what lets this handler index the list
    // without testing m_selection again.
    connect(&m_pad, &PinPad::accepte, this, [this] {
        const Serveur &serveur = m_serveurs.at(m_selection);
        emit verifie(serveur.id, serveur.nom);
    });
}

QStringList ServeurPinModel::noms() const {
    QStringList noms;
    for (const Serveur &serveur : m_serveurs)
        noms.append(serveur.nom);
    return noms;
}

void ServeurPinModel::charger() {
    m_loading = true;
    m_lectureErreur.clear();
    m_serveurs.clear();
    // An index into the old list means nothing in the next one. At -1 the pad's check refuses any
    // PIN until a waiter is chosen.
    m_selection = -1;
    emit changed();
    readServeurs(QPointer<ServeurPinModel>(this));
}

void ServeurPinModel::setServeurs(const QList<Serveur> &serveurs) {
    m_loading = false;
    m_serveurs = serveurs;
    emit changed();
    emit charge(int(serveurs.size()));
}

// No list, no way in: a PIN cannot be checked against nothing.
void ServeurPinModel::echecLecture(const QString &message) {
    m_loading = false;
    m_lectureErreur = QStringLiteral("Impossible de lire les serveurs : ") + message;
    emit changed();
    emit illisible(m_lectureErreur);
}

void ServeurPinModel::choisir(int index) {
    if (index < 0 || index >= m_serveurs.size())
        return;
    m_selection = index;
    m_pad.vider();
    emit changed();
}

// Sums the whole day whatever the filter shows. Cancelled sales stay in the list but count for
// nothing here.
double PosHistoriqueModel::total() const {
    double sum = 0;
    for (const Vente &vente : m_jour)
        if (!vente.annule)
            sum += vente.total;
    return sum;
}

int PosHistoriqueModel::nbValides() const {
    return int(std::count_if(m_jour.begin(), m_jour.end(), [](const Vente &v) { return !v.annule; }));
}

// The value is not checked against the categories: any negative one shows all sales, and one that
// matches no category shows none.
void PosHistoriqueModel::setFiltre(int filtre) {
    if (filtre == m_filtre)
        return;
    m_filtre = filtre;
    refiltrer();
    emit changed();
}

int PosHistoriqueModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_lignes.size());
}

QHash<int, QByteArray> PosHistoriqueModel::roleNames() const {
    return {{VenteRole, "vente"}};
}

QVariant PosHistoriqueModel::data(const QModelIndex &index, int role) const {
    if (role != VenteRole || !index.isValid() || index.row() >= m_lignes.size())
        return {};
    // A row is a position in the filtered list, a place is a position in m_jour. If the filter
    // keeps places 0 and 2, row 1 is place 2. Cards are stored by place, so they remain valid when
    // the filter changes.
    const qsizetype place = m_lignes.at(index.row());
    auto found = m_cartes.constFind(place);
    if (found == m_cartes.cend())
        found = m_cartes.insert(place, carte(m_jour.at(place)));
    return *found;
}

void PosHistoriqueModel::refiltrer() {
    beginResetModel();
    m_lignes.clear();
    // One matching line is enough: a sale with a drink and a ticket appears under both categories,
    // with its full total.
    const auto duFiltre = [this](const LigneVente &l) { return int(l.categorie) == m_filtre; };
    for (qsizetype i = 0; i < m_jour.size(); ++i) {
        const QList<LigneVente> &lignes = m_jour.at(i).lignes;
        if (m_filtre < 0 || std::any_of(lignes.begin(), lignes.end(), duFiltre))
            m_lignes.append(i);
    }
    endResetModel();
}

// "Tous" comes first, so chip 0 goes with filter -1 and chip i + 1 with category i. The labels and
// emojis must have the same length and follow the order of the enum.
QStringList PosHistoriqueModel::filtres() const {
    QStringList chips{QStringLiteral("Tous")};
    for (int i = 0; i < categorieLabels().size(); ++i)
        chips.append(categorieEmojis().at(i) + QLatin1Char(' ') + categorieLabels().at(i));
    return chips;
}

// The way a sale was paid: its mode, or each part of a mixed payment with
// its amount ("Espèces 5 000 F + Orange Money 1 700 F"), so the cash
// counted at closing can be checked against the history.
static QString modesDePaiement(const Vente &vente) {
    if (vente.paiementsMixtes.isEmpty())
        return labelOf(modePaiementLabels(), vente.modePaiement);
    QStringList parts;
    for (const PaiementLigne &part : vente.paiementsMixtes)
        parts << labelOf(modePaiementLabels(), part.mode) + u' ' + shortMoney(part.montant);
    return parts.join(QStringLiteral(" + "));
}

// Line amounts are unit price times quantity, before any discount. "resume" counts lines, not
// units: three of one product is one article. "jour" is written as an ISO date, the form
// AnnulationModel::confirmer() parses.
QVariantMap PosHistoriqueModel::carte(const Vente &vente) {
    QVariantList lignes;
    for (const LigneVente &ligne : vente.lignes)
        lignes.append(QVariantMap{{"emoji", labelOf(categorieEmojis(), ligne.categorie)},
                                  {"texte", QString::number(ligne.quantite) + QStringLiteral("\u00D7 ") + ligne.nomProduit},
                                  {"montant", shortMoney(ligne.prixUnitaire * ligne.quantite)}});
    return {{"id", vente.id},
            {"heure", vente.createdAt.toString(QStringLiteral("HH:mm"))},
            {"jour", vente.createdAt.date().toString(Qt::ISODate)},
            {"annule", vente.annule},
            {"mode", modesDePaiement(vente)},
            {"remise", vente.remise ? vente.remise->labelCourt(vente.totalBrut) : QString()},
            {"serveur", vente.serveurNom},
            {"recu", vente.recuWaSent},
            {"brut", Formats::money(vente.totalBrut)},
            {"total", Formats::money(vente.total)},
            {"motif",
             vente.motifAnnulation ? labelOf(motifAnnulationLabels(), *vente.motifAnnulation) : QString()},
            {"resume", QString::number(vente.lignes.size()) + QStringLiteral(" article(s) \u2014 ") +
                           Formats::money(vente.total)},
            {"lignes", lignes}};
}

// The previous sales stay in place during the read; setJour() replaces them, while echec() leaves
// them and only adds the error.
void PosHistoriqueModel::recharger() {
    m_loading = true;
    emit changed();
    lire();
}

QCoro::Task<void> PosHistoriqueModel::lire() {
    QPointer<PosHistoriqueModel> self(this);
    // Copied before the first wait, so both questions to the store concern the same register even
    // if QML changes caisseId meanwhile.
    const QString caisseId = m_caisseId;
    try {
        const QDate today = AppClock::now().date();
        QList<Vente> jour = co_await loadVentesCaisseDuJour(caisseId, today);
        // Only when today has none is the store asked whether the register
        // holds any sale at all (without reading one).
        bool aucune = false;
        if (jour.isEmpty())
            aucune = !co_await caisseAVentes(caisseId);
        if (self)
            self->setJour(std::move(jour), aucune);
    } catch (...) {
        if (self)
            self->echec(failureOf(std::current_exception()));
    }
}

// Newest first, equal moments in the order read. Each moment is turned into
// a number once: comparing two local times converts both, each time.
static QList<Vente> plusRecentesDabord(QList<Vente> jour) {
    // Pairs of moment and place are sorted instead of the sales themselves. Sales read at 10:00,
    // 10:05 and 10:05 come out as places 1, 2, 0. Each place occurs once, so moving its sale out
    // below is sound.
    std::vector<std::pair<qint64, qsizetype>> moments;
    moments.reserve(size_t(jour.size()));
    for (qsizetype i = 0; i < jour.size(); ++i)
        moments.emplace_back(jour.at(i).createdAt.toMSecsSinceEpoch(), i);
    std::stable_sort(moments.begin(), moments.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Vente> triees;
    triees.reserve(jour.size());
    for (const auto &moment : moments)
        triees.append(std::move(jour[moment.second]));
    return triees;
}

void PosHistoriqueModel::setJour(QList<Vente> jour, bool aucuneVente) {
    m_jour = plusRecentesDabord(std::move(jour));
    // The cards are keyed by place in the old list; kept, they would show another sale's details.
    m_cartes.clear();
    m_aucuneVente = aucuneVente;
    m_loading = false;
    m_erreur.clear();
    refiltrer();
    emit changed();
}

void PosHistoriqueModel::echec(const QString &message) {
    m_loading = false;
    m_erreur = QStringLiteral("Erreur : ") + message;
    emit changed();
}

void PosHistoriqueModel::apresAnnulation() {
    recharger();
    if (ProviderContainer *container = ProviderContainer::current())
        container->notifier<VentesNonSyncNotifier>()->lancer();
}

AnnulationModel::AnnulationModel(QObject *parent) : QObject(parent) {
    m_pad.check = [this](const QString &pin) {
        return pinDeManager(m_managers, pin);
    };
    connect(&m_pad, &PinPad::accepte, this, [this] {
        m_deverrouille = true;
        emit changed();
    });
}

void AnnulationModel::setMotif(int motif) {
    // This range test is what makes the cast to MotifAnnulation in confirmer() valid.
    if (motif < 0 || motif >= motifAnnulationNames().size() || motif == m_motif)
        return;
    m_motif = motif;
    emit changed();
}

// m_enregistrement is not reset: if a save is still running when the sheet opens again,
// confirmer() stays blocked until it ends.
void AnnulationModel::charger() {
    m_affichee = true;
    m_pret = false;
    m_deverrouille = false;
    m_message.clear();
    emit changed();
    readServeurs(QPointer<AnnulationModel>(this));
}

void AnnulationModel::setServeurs(const QList<Serveur> &serveurs) {
    m_managers.clear();
    for (const Serveur &serveur : serveurs)
        if (serveur.manager)
            m_managers.append(serveur);
    m_pret = true;
    // Only a list that was read and is empty opens the sheet without a PIN. With waiters but no
    // manager it stays locked, and the message says why.
    m_deverrouille = serveurs.isEmpty();
    if (!serveurs.isEmpty() && m_managers.isEmpty())
        m_message = QStringLiteral("Aucun serveur n'a le rôle manager : désignez-en un pour pouvoir annuler.");
    emit changed();
}

void AnnulationModel::echecLecture(const QString &message) {
    m_pret = false;
    m_message = QStringLiteral("Impossible de lire les serveurs : ") + message;
    emit changed();
}

void AnnulationModel::confirmer() {
    // The second test keeps a double press from starting the same cancellation twice.
    if (!m_deverrouille || m_enregistrement)
        return;
    m_enregistrement = true;
    m_message.clear();
    emit changed();
    const QDate jour = QDate::fromString(m_venteJour, Qt::ISODate);
    // A missing or unreadable day falls back to today's date.
    saveCancellation(this, m_caisseId, m_venteId, jour.isValid() ? jour : AppClock::now().date(),
                     MotifAnnulation(m_motif));
}

// After a failure the sheet stays unlocked, so the user can try again without another PIN.
void AnnulationModel::enregistre(const QString &failure) {
    m_enregistrement = false;
    if (!failure.isEmpty())
        m_message = QStringLiteral("Annulation impossible : ") + failure;
    emit changed();
    if (failure.isEmpty() && m_affichee)
        emit termine();
}

void PosCaissesModel::charger() {
    m_loading = true;
    emit changed();
    readCaisses(this);
}

// Each register becomes a plain map, under the keys of its JSON form, which QML can read directly.
void PosCaissesModel::setCaisses(const QList<Caisse> &caisses) {
    m_caisses.clear();
    for (const Caisse &caisse : caisses)
        m_caisses.append(caisse.toJson().toVariantMap());
    m_loading = false;
    m_erreur.clear();
    emit changed();
}

// The registers read earlier stay available beside the error; a later success clears it.
void PosCaissesModel::echec(const QString &message) {
    m_loading = false;
    m_erreur = QStringLiteral("Erreur : ") + message;
    emit changed();
}
