/*
 * Holds the state behind three sheets that prepare a change to an order: a discount, a customer
 * and a linked reservation. Each opening resets the fields, announces the reset and starts a
 * reading whose answer comes back through a setter or a failure method, which fills the state and
 * signals again. The discount sheet stays locked until that answer, or an accepted PIN, unlocks
 * it, and then emits the discount as a map. The other two sheets number their readings, so an
 * answer from an earlier opening is dropped, and they return the chosen row as a map.
 */
#include "pos_vente_sheets.h"

#include <QJsonObject>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "core/providers/provider_container.h"
#include "core/theme/formats.h"
#include "features/reservations/data/reservations_providers.h"
#include "pos_storage.h"

namespace {
QString failureOf(std::exception_ptr error) {
    return failureText(error, QStringLiteral("Erreur inconnue"));
}

// A member read as text; anything else (missing, a number, an object) is "".
QString textOf(const QVariantMap &map, const QString &key) {
    // The type is checked because QVariant::toString would turn a number such as 42 into "42" and
    // let it pass for text.
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}
} // namespace

RemiseModel::RemiseModel(QObject *parent) : QObject(parent) {
    // The lambda reads m_managers at each check, so a PIN is compared with the list of the current
    // opening, not with the one present at construction.
    m_pad.check = [this](const QString &pin) { return pinDeManager(m_managers, pin); };
    connect(&m_pad, &PinPad::accepte, this, [this] {
        m_deverrouille = true;
        emit changed();
    });
    // The pad's count of wrong PINs outlives one opening on purpose: closing
    // and reopening the sheet must not lift the wait.
    connect(&m_pad, &PinPad::changed, this, &RemiseModel::changed);
}

QVariantList RemiseModel::pourcentages() {
    return {5, 10, 15, 20, 25, 50};
}

void RemiseModel::setMotif(int motif) {
    // The range is checked before the cast, so m_motif only takes a value that has a name in the
    // list. Choosing the current reason again emits nothing.
    if (motif < 0 || motif >= motifRemiseNames().size() || motif == int(m_motif))
        return;
    m_motif = MotifRemise(motif);
    emit changed();
}

void RemiseModel::setMontantTexte(const QString &texte) {
    if (texte == m_montantTexte)
        return;
    m_montantTexte = texte;
    emit changed();
}

NombreSaisi RemiseModel::lireMontant(const QString &texte) {
    // Past what a stored record holds, the discount would make the order
    // and its sale unreadable: it is refused.
    return lireNombreSaisi(texte, PosLimites::kMontantMax);
}

double RemiseModel::montantSaisi(const QString &texte) {
    // An amount without a value counts as 0, which hides the preview and makes appliquer do
    // nothing.
    return double(lireMontant(texte).valeur.value_or(0));
}

QString RemiseModel::montantErreur() const {
    return lireMontant(m_montantTexte).erreur;
}

// What the discount takes off this order, as the order will take it off:
// whole francs, never more than its total. Shown unrounded, 50 % of 1 001
// read "Économie : 501 FCFA" and "→ 501 FCFA", a franc more than the order.
double RemiseModel::apercuMontant() const {
    // Goes through the same Remise type that appliquer emits, built here from the current choice
    // and the gross total.
    return Remise{m_estPourcentage, valeurChoisie(), m_motif, {}}.calculer(m_totalBrut);
}

QString RemiseModel::apercuEconomie() const {
    return QStringLiteral("Économie : ") + Formats::money(apercuMontant());
}

QString RemiseModel::apercuResultat() const {
    return QStringLiteral("→ ") + Formats::money(m_totalBrut - apercuMontant());
}

void RemiseModel::ouvrir(double totalBrut, const QString &serveurId, const QVariantMap &remiseActuelle) {
    m_totalBrut = totalBrut;
    m_serveurId = serveurId;
    // Stays false until setServeurs or echecLecture runs, which keeps pinRequis false while the
    // waiters are still being read.
    m_pret = false;
    m_deverrouille = false;
    m_message.clear();
    m_managers.clear();
    m_montantTexte.clear();
    m_estPourcentage = true;
    m_valeur = 10;
    m_motif = MotifRemise::fidelite;
    m_supprimable = !remiseActuelle.isEmpty();
    if (m_supprimable) {
        try {
            // The three fields are copied only once the whole record has been read, so a record
            // that throws leaves 10 %, fidelite and percentage mode together, never a mix.
            const Remise actuelle = Remise::fromJson(QJsonObject::fromVariantMap(remiseActuelle));
            m_estPourcentage = actuelle.estPourcentage;
            m_valeur = actuelle.valeur;
            m_motif = actuelle.motif;
        } catch (const FormatError &error) {
            // The opener's own record: a fault of the program. The sheet
            // opens on the defaults, and the discount can still be removed.
            qWarning("Remise illisible : %s", error.what());
        }
    }
    m_pad.vider();
    emit changed();
    // Started last, so that whatever the reading reports lands on fields already reset instead of
    // being wiped by the reset.
    readServeurs(QPointer<RemiseModel>(this));
}

void RemiseModel::setServeurs(const QList<Serveur> &serveurs) {
    m_managers.clear();
    for (const Serveur &serveur : serveurs)
        if (serveur.manager)
            m_managers.append(serveur);
    // Only managers are compared: with managers A and B, a register opened by B needs no PIN,
    // while one opened by a plain waiter C does.
    const bool managerEnCaisse = std::any_of(m_managers.begin(), m_managers.end(),
                                             [this](const Serveur &s) { return s.id == m_serveurId; });
    m_deverrouille = serveurs.isEmpty() || managerEnCaisse;
    if (!m_deverrouille && m_managers.isEmpty())
        m_message = QStringLiteral("Aucun serveur n'a le rôle manager : désignez-en un pour accorder une remise.");
    m_pret = true;
    // Bindings are refreshed before pretAOuvrir, so the sheet appears already in its locked or
    // unlocked state.
    emit changed();
    emit pretAOuvrir();
}

// Without the list no PIN can be checked: the sheet stays locked, and the
// order's discount can still be removed.
void RemiseModel::echecLecture(const QString &message) {
    m_deverrouille = false;
    m_message = QStringLiteral("Impossible de lire les serveurs : ") + message;
    m_pret = true;
    emit changed();
    emit pretAOuvrir();
}

bool RemiseModel::pinRequis() const {
    return m_pret && !m_deverrouille && !m_managers.isEmpty();
}

void RemiseModel::choisirPourcentage(double valeur) {
    m_estPourcentage = true;
    m_valeur = valeur;
    emit changed();
}

void RemiseModel::choisirMontantFixe() {
    if (!m_estPourcentage)
        return;
    m_estPourcentage = false;
    emit changed();
}

double RemiseModel::valeurChoisie() const {
    // For a fixed amount m_valeur is not read: the typed text alone decides, and is parsed again
    // at each call.
    return m_estPourcentage ? m_valeur : montantSaisi(m_montantTexte);
}

void RemiseModel::appliquer() {
    if (!m_deverrouille)
        return;
    // Not const, since a fixed amount may be lowered below: 5000 typed on an order of 3000 is
    // emitted as 3000. With a total of 0 the typed amount is left as it is.
    double valeur = valeurChoisie();
    // Written as a negation so that NaN is refused too; a test for valeur <= 0 would let it
    // through.
    if (!(valeur > 0))
        return;
    // A fixed amount above the order's total takes off the total, and is
    // stored as what it takes off.
    if (!m_estPourcentage && m_totalBrut > 0)
        valeur = std::min(valeur, m_totalBrut);
    // Who granted it is not recorded: the PIN says only that a manager agreed.
    const Remise remise{m_estPourcentage, valeur, m_motif, {}};
    emit applique(remise.toJson().toVariantMap());
}

void ClientSelectorModel::setRecherche(const QString &texte) {
    if (texte == m_recherche)
        return;
    m_recherche = texte;
    // Filters from the full list, not from the rows shown, so that shortening the search brings
    // customers back.
    m_affiches = filtrer(m_tous, m_recherche);
    emit changed();
}

void ClientSelectorModel::setNom(const QString &nom) {
    if (nom == m_nom)
        return;
    m_nom = nom;
    emit changed();
}

void ClientSelectorModel::setTel(const QString &tel) {
    if (tel == m_tel)
        return;
    m_tel = tel;
    emit changed();
}

QList<PosClient> ClientSelectorModel::filtrer(const QList<PosClient> &clients, const QString &recherche) {
    // " DUP " finds "Dupont", and a search made only of blanks keeps everyone. Phones are compared
    // as stored, so "0612" does not find "06 12".
    const QString texte = recherche.trimmed().toLower();
    if (texte.isEmpty())
        return clients;
    QList<PosClient> gardes;
    for (const PosClient &client : clients)
        if (client.nom.toLower().contains(texte) || client.tel.contains(texte))
            gardes.append(client);
    return gardes;
}

// Rows keep the order of m_affiches, which lets client() take a row's position as its index. A
// customer without a name shows "?" as initial and the phone as title.
QVariantList ClientSelectorModel::clients() const {
    QVariantList rows;
    for (const PosClient &client : m_affiches)
        rows.append(QVariantMap{{"initiale", client.nom.isEmpty() ? QStringLiteral("?") : client.nom.left(1).toUpper()},
                                {"titre", client.nom.isEmpty() ? client.tel : client.nom},
                                {"sousTitre", client.tel}});
    return rows;
}

void ClientSelectorModel::charger() {
    // Each opening takes the next number. If the sheet is opened twice, the first reading holds 1
    // while m_lecture is 2, so its late answer is ignored.
    const quint64 lecture = ++m_lecture;
    m_tous.clear();
    m_affiches.clear();
    m_chargement = true;
    m_erreur.clear();
    m_recherche.clear();
    m_nom.clear();
    m_tel.clear();
    emit changed();
    lire(lecture);
}

QCoro::Task<void> ClientSelectorModel::lire(quint64 lecture) {
    // The model may be destroyed while the coroutine is suspended, so self is tested before any
    // member is touched.
    QPointer<ClientSelectorModel> self(this);
    try {
        const QList<PosClient> clients = co_await loadClients();
        if (self && self->m_lecture == lecture)
            self->setClients(clients);
    } catch (...) {
        // charger does not await this task, so a failure has to be turned into the sheet's message
        // here; one from an outdated reading is dropped.
        if (self && self->m_lecture == lecture)
            self->echecLecture(failureOf(std::current_exception()));
    }
}

void ClientSelectorModel::setClients(const QList<PosClient> &clients) {
    m_tous = clients;
    // The search may have been typed while the reading was under way, so it is applied to the list
    // that arrives.
    m_affiches = filtrer(m_tous, m_recherche);
    m_chargement = false;
    emit changed();
}

// A new customer can still be typed and used.
void ClientSelectorModel::echecLecture(const QString &message) {
    m_chargement = false;
    m_erreur = QStringLiteral("Impossible de lire les clients : ") + message;
    emit changed();
}

QVariantMap ClientSelectorModel::saisi() const {
    return {{"nom", m_nom.trimmed()}, {"tel", m_tel.trimmed()}};
}

QVariantMap ClientSelectorModel::client(int index) const {
    // A position that no longer exists, for instance after the search narrowed the list, gives an
    // empty map.
    if (index < 0 || index >= m_affiches.size())
        return {};
    const PosClient &client = m_affiches.at(index);
    return {{"nom", client.nom}, {"tel", client.tel}};
}

QString ReservationPickerModel::labelDe(const QVariantMap &reservation) {
    // toMap gives an empty map when the client is missing or is not a map, so reference "R12"
    // alone reads "R12 — ".
    const QString client = textOf(reservation.value(QStringLiteral("client")).toMap(), QStringLiteral("nom"));
    return textOf(reservation, QStringLiteral("reference")) + QStringLiteral(" — ") + client;
}

QList<ReservationPickerModel::Ligne> ReservationPickerModel::lignesDe(const QVariantList &reservations) {
    QList<Ligne> lignes;
    for (const QVariant &entry : reservations) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap reservation = entry.toMap();
        const QString id = textOf(reservation, QStringLiteral("id"));
        // An entry without the _pending member is kept, since a missing value reads as false.
        if (id.isEmpty() || reservation.value(QStringLiteral("_pending")).toBool())
            continue;
        lignes.append({id, labelDe(reservation)});
    }
    return lignes;
}

QVariantList ReservationPickerModel::lignes() const {
    QVariantList rows;
    // lignesDe leaves out empty ids, so an order linked to nothing ("") marks no row.
    for (const Ligne &ligne : m_lignes)
        rows.append(QVariantMap{{"id", ligne.id}, {"label", ligne.label}, {"lie", ligne.id == m_reservationId}});
    return rows;
}

QVariantMap ReservationPickerModel::ligne(int index) const {
    if (index < 0 || index >= m_lignes.size())
        return {};
    return {{"id", m_lignes.at(index).id}, {"label", m_lignes.at(index).label}};
}

void ReservationPickerModel::charger(const QString &reservationId) {
    // Works as in the client sheet: only the reading that holds the latest number may fill the
    // list or report an error.
    const quint64 lecture = ++m_lecture;
    m_reservationId = reservationId;
    m_lignes.clear();
    m_erreur.clear();
    m_loading = true;
    emit changed();
    lire(lecture);
}

// Read again at every opening: a reservation made a minute ago must be there.
QCoro::Task<void> ReservationPickerModel::lire(quint64 lecture) {
    QPointer<ReservationPickerModel> self(this);
    try {
        ProviderContainer *container = ProviderContainer::current();
        // Thrown inside the try, so a missing container ends as the sheet's error message, like a
        // failed read, and loading does not stay on.
        if (!container)
            throw ProgrammingError("aucun conteneur de fournisseurs");
        // Must come before the read, which could otherwise return the list the provider already
        // holds.
        container->invalidate(reservationsProvider);
        const QVariant reservations = co_await container->read(reservationsProvider);
        if (self && self->m_lecture == lecture)
            self->setReservations(reservations.toList());
    } catch (...) {
        if (self && self->m_lecture == lecture)
            self->echec(failureOf(std::current_exception()));
    }
}

void ReservationPickerModel::setReservations(const QVariantList &reservations) {
    m_lignes = lignesDe(reservations);
    m_loading = false;
    emit changed();
}

void ReservationPickerModel::echec(const QString &message) {
    // The list stays empty, as charger left it, so the error is never shown beside rows of an
    // earlier opening.
    m_loading = false;
    m_erreur = QStringLiteral("Erreur : ") + message;
    emit changed();
}
