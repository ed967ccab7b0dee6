/*
 * Turns each answer of orders into card rows and keeps the kitchen screen's state from one answer
 * to the next. The poll and the actions lead to charger, which awaits a read decoded into a
 * KdsLecture; appliquer swaps it in and settles the changes waiting for a read, then recalculer
 * rebuilds the filtered rows for CartesModel. An order being changed sits in m_occupees, then
 * moves to m_faites on success or to m_aVerifier when the outcome is unknown, and only a read
 * asked later takes it out. After a co_await the model may be gone, so its members are used only
 * once the QPointer has been tested.
 */
#include "kds_model.h"

#include <QPageSize>
#include <QPointer>
#include <QSizeF>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

#include "core/api/api_exception.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/services/documents/document_printer.h"
#include "core/services/documents/document_worker.h"
#include "kitchen_beep.h"
#include "kitchen_ticket.h"
#include "menu_api.h"
#include "menu_commande.h"

namespace {
const QString kEnAttente = QStringLiteral("EN_ATTENTE");
const QString kEnPreparation = QStringLiteral("EN_PREPARATION");

// The arguments are taken by value so that they live in the coroutine's frame while the print is
// awaited.
QCoro::Task<bool> imprimerSurLeRouleau(QByteArray pdf, QString nom) {
    const QPageSize rouleau(QSizeF(80, 200), QPageSize::Millimeter, QStringLiteral("Ticket 80 mm"));
    co_return co_await DocumentPrinter::print(pdf, nom, rouleau);
}

// One function shared by every KdsModel, empty until setImprimante fills it; while it is empty,
// imprimerTicket prints through imprimerSurLeRouleau.
KdsModel::Imprimante &imprimante() {
    static KdsModel::Imprimante current;
    return current;
}

// The value carries nothing: the lambda runs for its side effect during static initialisation,
// mapping for instance "KdsScreen" to features/commande_table/presentation/KdsScreen.qml.
const bool screensRegistered = [] {
    const QString base = QStringLiteral("features/commande_table/presentation/");
    for (const char *screen : {"MenuHubScreen", "KdsScreen", "MenuCommandesScreen"})
        Navigator::registerScreen(QLatin1String(screen),
                                  base + QLatin1String(screen) + QStringLiteral(".qml"));
    return true;
}();

// The cards' roles, in this order (CartesModel adds "partie" last).
enum Role {
    RId,
    RReference,
    REnPreparation,
    RModeFamille,
    RModeLabel,
    RLignes,
    RNote,
    RAge,
    RAgeNiveau,
    ROccupe,
    RVerification,
    RIssue,
    RPartie,
    RNombre
};
// Positions must match the enum, since decoder and recalculer write values by index: a role moved
// in one list alone would show under another's key. These 12 names plus "partie" make RNombre 13.
const QList<QByteArray> kRoles{"commandeId", "reference", "enPreparation", "modeFamille",
                               "modeLabel",  "lignes",    "note",          "age",
                               "ageNiveau",  "occupe",    "verification",  "issue"};
// What the time and the screen's own state change, not the record.
const QList<QByteArray> kVolatils{"age", "ageNiveau", "occupe", "verification", "issue"};

// (Built outside the coroutines: GCC 12 mishandles lambdas created inside them.)
MenuApi::LectureCommandes lectureKds() {
    // charger casts the std::any back to KdsLecture, so the two types must change together.
    return [](const QVariantList &answer) { return std::any(KdsModel::decoder(answer)); };
}

// Letting go of the last answer's hundreds of records is thousands of
// frees: a pool thread does them, not the UI thread.
template <typename T> void relacherAilleurs(T &&vieux) {
    // The pool's std::function must be copyable, hence a shared_ptr rather than a moved capture.
    // Emptying the value inside the task is what puts the frees on the pool thread, whichever copy
    // of the pointer dies last.
    auto garde = std::make_shared<std::decay_t<T>>(std::forward<T>(vieux));
    QThreadPool::globalInstance()->start([garde] { *garde = {}; });
}

// The bounds belong to the higher level: 4 minutes gives "success", 5 gives "warning", 10 gives
// "error".
QString niveauAge(int minutes) {
    if (minutes < 5)
        return QStringLiteral("success");
    return minutes < 10 ? QStringLiteral("warning") : QStringLiteral("error");
}
} // namespace

// m_cartes is a member that also has this object as parent: it is destroyed with the members,
// before QObject deletes its children, so it is not deleted twice. m_bip is owned through its
// parent alone.
KdsModel::KdsModel(QObject *parent) : QObject(parent), m_cartes(kRoles, this), m_bip(new KitchenBeep(this)) {
    Q_UNUSED(screensRegistered);
    // Checks only the number of roles and the place of "partie", and only in builds with asserts;
    // two swapped names would pass.
    Q_ASSERT(m_cartes.nombreDeRoles() == RNombre && m_cartes.role("partie") == RPartie);
    m_cartes.setVolatils(kVolatils);
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &KdsModel::actualiser);
    connect(this, &KdsModel::nouvelleCommande, m_bip, &KitchenBeep::play);
    // Gives comptes its keys, all at 0, before any read has come.
    recalculer(false);
}

KdsModel::~KdsModel() = default;

void KdsModel::setEspaceId(const QString &id) {
    if (id == m_espaceId)
        return;
    // Nothing is read here: the next read that charger asks takes the new id.
    m_espaceId = id;
    emit changed();
}

void KdsModel::setEspaceNom(const QString &nom) {
    if (nom == m_espaceNom)
        return;
    m_espaceNom = nom;
    emit changed();
}

void KdsModel::setFiltre(const QString &filtre) {
    if (filtre == m_filtre)
        return;
    // No read is needed, as m_gardees holds the kept orders of all modes; false lets the cards go
    // even during a hold.
    m_filtre = filtre;
    // Another filter: the cards change because the cook asked for it.
    recalculer(false);
    emit changed();
}

void KdsModel::setImprimante(Imprimante replacement) {
    imprimante() = std::move(replacement);
}

int KdsModel::colonnes(double largeur) {
    // A width of 1000 gives 2 columns (2.94 rounded down); 300 gives 0, raised to 1; 2000 gives 5,
    // lowered to 4.
    return std::clamp(int(std::floor(largeur / 340)), 1, 4);
}

void KdsModel::demarrer() {
    // The timer first fires after a whole interval, so the first read is asked directly.
    actualiser();
    m_poll.start();
}

void KdsModel::actualiser() {
    charger(false);
}

KdsLecture KdsModel::decoder(const QVariantList &commandes) {
    using namespace MenuCommande;
    KdsLecture lecture;
    for (const QVariant &item : commandes) {
        const QVariantMap commande = item.toMap();
        const std::optional<QString> statut = texte(commande, QStringLiteral("statut"));
        const QVariant idValue = commande.value(QStringLiteral("id"));
        // Recorded before the filter below: a card whose order has left the kitchen needs that
        // status to say what became of it.
        if (idValue.typeId() == QMetaType::QString)
            lecture.statuts.insert(idValue.toString(), statut.value_or(QString()));
        // A missing status differs from both values and is skipped too, so *statut further down
        // always holds a text.
        if (statut != kEnAttente && statut != kEnPreparation)
            continue;
        // What the card shows of the record is also summed up in a
        // fingerprint: an unchanged order is then seen as such without
        // comparing its lines.
        size_t empreinte = 0;
        QVariantList lignesAffichees;
        for (const QVariant &ligneItem : lignes(commande)) {
            const QVariantMap ligne = ligneItem.toMap();
            const int q = quantite(ligne);
            const QString nom = texteOuVide(ligne, QStringLiteral("nomProduit"));
            const QString options = texteOuVide(ligne, QStringLiteral("optionsTexte"));
            const QString noteLigne = texteOuVide(ligne, QStringLiteral("note"));
            // Each result seeds the next hash, so the order of the lines counts as well. A value
            // added to the map below must be hashed here too, or its change would go unseen on the
            // card.
            empreinte = qHashMulti(empreinte, q, nom, options, noteLigne);
            lignesAffichees.append(QVariantMap{
                {QStringLiteral("quantite"), q},
                {QStringLiteral("nomProduit"), nom},
                {QStringLiteral("optionsTexte"), options},
                {QStringLiteral("note"), noteLigne},
            });
        }
        KdsCommande kept;
        kept.id = id(commande);
        kept.statut = *statut;
        const QVariant createdAt = commande.value(QStringLiteral("createdAt"));
        // Without a text date, cree stays an invalid QDateTime.
        if (createdAt.typeId() == QMetaType::QString)
            kept.cree = QDateTime::fromString(createdAt.toString(), Qt::ISODateWithMs);
        // The sort compares this text, not cree; ISO dates written in one format and zone sort by
        // time as plain text.
        kept.createdAt = texteOuVide(commande, QStringLiteral("createdAt"));
        kept.modeFamille = modeFamille(commande);
        kept.reference = texteOuVide(commande, QStringLiteral("reference"));
        const QString label = modeLabel(commande);
        const QString note = texteOuVide(commande, QStringLiteral("note"));
        const bool enPreparation = kept.statut == kEnPreparation;
        // Age, its level, "occupe" and "verification" stay invalid here; recalculer fills them at
        // each pass.
        QList<QVariant> valeurs(RNombre);
        valeurs[RId] = kept.id;
        valeurs[RReference] = kept.reference;
        valeurs[REnPreparation] = enPreparation;
        valeurs[RModeFamille] = kept.modeFamille;
        valeurs[RModeLabel] = label;
        valeurs[RLignes] = lignesAffichees;
        valeurs[RNote] = note;
        valeurs[RIssue] = QString();
        valeurs[RPartie] = false;
        empreinte = qHashMulti(empreinte, kept.reference, enPreparation, kept.modeFamille, label, note);
        // 0 means "no fingerprint" to CartesModel, so a hash that happens to be 0 is stored as 1.
        kept.carte = CartesModel::Ligne{kept.id, std::move(valeurs), empreinte ? empreinte : 1};
        kept.record = commande;
        lecture.gardees.append(std::move(kept));
    }
    // The oldest first; a missing date counts as the empty text.
    std::stable_sort(lecture.gardees.begin(), lecture.gardees.end(),
                     [](const KdsCommande &a, const KdsCommande &b) { return a.createdAt < b.createdAt; });
    return lecture;
}

bool KdsModel::appliquer(const QVariantList &commandes, quint64 numero) {
    return appliquer(decoder(commandes), numero);
}

bool KdsModel::appliquer(KdsLecture lecture, quint64 numero) {
    // Reads are numbered from 1 and m_applique starts at 0, so the first one passes. Once 5 is
    // applied, 4 and 5 are both refused with nothing changed.
    if (numero <= m_applique)
        return false;
    bool nouvelle = false;
    for (const KdsCommande &commande : std::as_const(lecture.gardees))
        nouvelle = nouvelle || (commande.statut == kEnAttente && !m_vus.contains(commande.id));
    // The ids go in after the test above, or no order would ever look new. Orders already in
    // preparation are added too, so one that returns to pending stays silent.
    for (const KdsCommande &commande : std::as_const(lecture.gardees))
        m_vus.insert(commande.id);
    const bool signaler = nouvelle && !m_premier;
    m_premier = false;
    m_applique = numero;
    // Both members must hold the new read before the marks and recalculer below, which look there.
    relacherAilleurs(std::exchange(m_gardees, std::move(lecture.gardees)));
    relacherAilleurs(std::exchange(m_statuts, std::move(lecture.statuts)));
    m_loading = false;
    m_erreur.clear();
    // The orders whose change had no answer: this read, asked after the
    // failure, says what became of them. Those whose change was answered:
    // this read shows it.
    const QList<std::pair<QString, QString>> verifiees = suivisLus(m_aVerifier, numero);
    // The entries leave both tables before recalculer runs, so the new rows are no longer busy
    // through them; for a change that was made, the mark takes over blocking the card.
    const QList<std::pair<QString, QString>> faites = suivisLus(m_faites, numero);
    if (!verifiees.isEmpty())
        // The card says what the order became before anything moves.
        m_cartes.retenir(kRetenueMs);
    // A card acted on keeps its place and its mark a while longer, now that
    // the cook sees the change made; so does one whose lost change was made.
    for (const auto &[id, statut] : faites)
        m_cartes.marquer(id, MenuCommande::statutLabel(statut), kTenueMs);
    // Only a status equal to the one sent earns a mark. If EN_PREPARATION was sent and the read
    // still says EN_ATTENTE, the card gets none and the cook can try again.
    for (const auto &[id, statut] : verifiees)
        if (m_statuts.value(id) == statut)
            m_cartes.marquer(id, MenuCommande::statutLabel(statut), kTenueMs);
    // Comes after the holds and marks: a row leaving with this read keeps its place only if the
    // hold is already running.
    recalculer();
    emit changed();
    // An order hidden by the filter may have no row; its reference is then empty, and the id is
    // passed as well.
    for (const auto &[id, statut] : verifiees)
        emit verifie(MenuCommande::verifieTexte(
            m_cartes.ligne(id).value(QStringLiteral("reference")).toString(), id, m_statuts));
    if (signaler)
        emit nouvelleCommande();
    return true;
}

void KdsModel::recalculer(bool retenir) {
    const QDateTime now = m_horloge ? m_horloge() : QDateTime::currentDateTimeUtc();
    QList<CartesModel::Ligne> lignes;
    lignes.reserve(m_gardees.size());
    int surPlace = 0;
    int aEmporter = 0;
    int livraison = 0;
    for (const KdsCommande &commande : std::as_const(m_gardees)) {
        const QString &mode = commande.modeFamille;
        if (mode == u"LIVRAISON")
            ++livraison;
        else if (mode == u"A_EMPORTER")
            ++aEmporter;
        else
            ++surPlace;
        // The mode is counted before this test, so comptes ignores the filter: with 3 deliveries
        // among 5 orders, the LIVRAISON filter shows 3 rows while "ALL" stays 5.
        if (m_filtre != u"ALL" && mode != m_filtre)
            continue;
        // A copy: writing its values detaches them and leaves the row in m_gardees as decoded.
        CartesModel::Ligne ligne = commande.carte;
        const int age = MenuCommande::ageMinutes(commande.cree, now);
        ligne.valeurs[RAge] = age;
        ligne.valeurs[RAgeNiveau] = niveauAge(age);
        // A change already made still counts as busy, because the kept record shows the old status
        // until a later read.
        ligne.valeurs[ROccupe] = m_occupees.contains(commande.id) || m_faites.contains(commande.id);
        ligne.valeurs[RVerification] = m_aVerifier.contains(commande.id);
        lignes.append(std::move(ligne));
    }
    m_aPreparer = int(lignes.size());
    m_comptes = QVariantMap{{QStringLiteral("ALL"), int(m_gardees.size())},
                            {QStringLiteral("SUR_PLACE"), surPlace},
                            {QStringLiteral("A_EMPORTER"), aEmporter},
                            {QStringLiteral("LIVRAISON"), livraison}};
    if (!retenir) {
        m_cartes.remplacer(std::move(lignes));
        return;
    }
    // A card held in place says what its order became.
    const CartesModel::Partie partie = [this](QVariantMap &ligne) {
        MenuCommande::marquerIssue(ligne, m_statuts);
        // A held row keeps its last values, so flags set by an action would otherwise stay on it.
        ligne.insert(QStringLiteral("occupe"), false);
        ligne.insert(QStringLiteral("verification"), false);
    };
    m_cartes.appliquer(std::move(lignes), partie);
}

QCoro::Task<void> KdsModel::charger(bool demande) {
    if (m_lectureEnCours) {
        // A poll during a read is skipped; an action's read follows it.
        m_relire = m_relire || demande;
        co_return;
    }
    m_lectureEnCours = true;
    QPointer<KdsModel> self(this);
    do {
        // Cleared before the await, so that an action during this very read sets it again. Several
        // actions during one read lead to a single further read.
        m_relire = false;
        // Numbered when asked, not when answered: a change that ends while this read is in flight
        // notes this same number, and suivisLus leaves it for the next read.
        const quint64 numero = ++m_demandes;
        const std::optional<QString> espace = m_espaceId;
        MenuApi *menu = MenuApi::of(ProviderContainer::current());
        const MenuApi::LectureCommandes lecture = lectureKds();
        try {
            std::any answer = co_await menu->commandesLues(espace, lecture);
            if (!self)
                co_return;
            appliquer(std::any_cast<KdsLecture>(std::move(answer)), numero);
        } catch (...) {
            if (!self)
                co_return;
            // The cards stay: they are the last state the back end gave.
            m_erreur = failureText(std::current_exception());
            // m_applique, m_faites and m_aVerifier are untouched, so changes waiting for a read go
            // on waiting for one that succeeds.
            m_loading = false;
            emit changed();
        }
    } while (m_relire);
    m_lectureEnCours = false;
}

QList<std::pair<QString, QString>> KdsModel::suivisLus(QHash<QString, Suivi> &suivis, quint64 numero) {
    QList<std::pair<QString, QString>> lus;
    for (auto it = suivis.begin(); it != suivis.end();) {
        // A change that ended when read 7 was the last asked stays through answer 7, which may
        // predate it, and is taken out by answer 8.
        if (numero > it->lecture) {
            lus.append({it.key(), it->statut});
            it = suivis.erase(it);
        } else {
            ++it;
        }
    }
    return lus;
}

void KdsModel::changerStatut(const QString &commandeId, const QString &statut) {
    if (m_occupees.contains(commandeId) || m_faites.contains(commandeId) || m_aVerifier.contains(commandeId))
        return;
    const int row = m_cartes.indexOf(commandeId);
    // Still needed once m_faites has let the order go: the mark outlasts it by kTenueMs. An order
    // without a row passes this test.
    if (row >= 0 && m_cartes.get(row).value(QStringLiteral("partie")).toBool())
        return;
    // Set before the request leaves, so a second tap stops at the first test above.
    m_occupees.insert(commandeId);
    recalculer();
    emit changed();
    // The task is dropped on purpose: a QCoro task starts at once and runs on without an owner.
    // That is why envoyerStatut takes its arguments by value.
    envoyerStatut(commandeId, statut);
}

QCoro::Task<void> KdsModel::envoyerStatut(QString commandeId, QString statut) {
    QPointer<KdsModel> self(this);
    MenuApi *menu = MenuApi::of(ProviderContainer::current());
    std::exception_ptr failure;
    try {
        co_await menu->setCommandeStatut(commandeId, statut);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The order enters its next table before recalculer runs, so no row is built in which it looks
    // free. After a plain failure it enters none, and its card can be used again.
    m_occupees.remove(commandeId);
    // Only a read asked from now on shows the order as it now is.
    Suivi suivi;
    suivi.lecture = m_demandes;
    suivi.statut = statut;
    QString message;
    if (!failure) {
        // Marked at once with what was done; busy until that read.
        m_faites.insert(commandeId, suivi);
        m_cartes.marquer(commandeId, MenuCommande::statutLabel(statut), kTenueMs);
    } else {
        const QString texte = failureText(failure);
        if (outcomeUnknown(failure)) {
            // Only that read can tell whether it was made.
            m_aVerifier.insert(commandeId, suivi);
            message = QStringLiteral("Résultat inconnu (") + texte +
                      QStringLiteral(") : la commande est vérifiée auprès du serveur.");
        } else {
            message = QStringLiteral("Échec : ") + texte;
        }
        m_cartes.retenir(kRetenueMs);
    }
    recalculer();
    emit changed();
    // Told once the card shows it.
    if (!message.isEmpty())
        emit echec(message);
    // Tested again because a slot of the signals above may have deleted the model. With true, the
    // read is asked again after a running one instead of being skipped.
    if (self)
        charger(true);
}

// Looks among the orders of the last read, so a card held after its order has left prints nothing.
// The record is passed by value, as a new read may replace m_gardees during the printing.
void KdsModel::imprimer(const QString &commandeId) {
    for (const KdsCommande &commande : std::as_const(m_gardees)) {
        if (commande.id == commandeId) {
            imprimerTicket(commande.record);
            return;
        }
    }
}

QCoro::Task<void> KdsModel::imprimerTicket(QVariantMap commande) {
    QPointer<KdsModel> self(this);
    QString failure;
    try {
        // Built on the document layer's workers, as every document: the
        // kitchen screen keeps polling and drawing meanwhile.
        const QString espaceNom = m_espaceNom;
        // Captures copies and not the model, because the job runs on a worker thread and may
        // outlive the screen.
        const DocumentWorker::Build job = [commande, espaceNom] {
            return KitchenTicket::build(commande, espaceNom);
        };
        const QByteArray pdf = co_await DocumentWorker::build(job);
        const QString nom = QStringLiteral("Ticket cuisine ") +
                            MenuCommande::texteOuVide(commande, QStringLiteral("reference"));
        const Imprimante &imprimer = imprimante();
        // The result is not looked at: a cancelled print (false) gives no message, only an
        // exception does.
        if (imprimer)
            co_await imprimer(pdf, nom);
        else
            co_await imprimerSurLeRouleau(pdf, nom);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // The ticket is printed even if the model has gone meanwhile; only the message needs it.
    if (self && !failure.isEmpty())
        emit echec(QStringLiteral("Impression impossible : ") + failure);
}
