#include "kds_model.h"

#include <QPageSize>
#include <QPointer>
#include <QSizeF>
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

QCoro::Task<bool> imprimerSurLeRouleau(QByteArray pdf, QString nom) {
    const QPageSize rouleau(QSizeF(80, 200), QPageSize::Millimeter, QStringLiteral("Ticket 80 mm"));
    co_return co_await DocumentPrinter::print(pdf, nom, rouleau);
}

KdsModel::Imprimante &imprimante() {
    static KdsModel::Imprimante current;
    return current;
}

const bool screensRegistered = [] {
    const QString base = QStringLiteral("features/commande_table/presentation/");
    for (const char *screen : {"MenuHubScreen", "KdsScreen", "MenuCommandesScreen"})
        Navigator::registerScreen(QLatin1String(screen),
                                  base + QLatin1String(screen) + QStringLiteral(".qml"));
    return true;
}();

QString niveauAge(int minutes) {
    if (minutes < 5)
        return QStringLiteral("success");
    return minutes < 10 ? QStringLiteral("warning") : QStringLiteral("error");
}
} // namespace

KdsModel::KdsModel(QObject *parent) : QObject(parent), m_bip(new KitchenBeep(this)) {
    Q_UNUSED(screensRegistered);
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &KdsModel::actualiser);
    connect(this, &KdsModel::nouvelleCommande, m_bip, &KitchenBeep::play);
}

KdsModel::~KdsModel() = default;

void KdsModel::setEspaceId(const QString &id) {
    if (id == m_espaceId)
        return;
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
    m_filtre = filtre;
    recalculer();
    emit changed();
}

void KdsModel::setImprimante(Imprimante replacement) {
    imprimante() = std::move(replacement);
}

int KdsModel::colonnes(double largeur) {
    return std::clamp(int(std::floor(largeur / 340)), 1, 4);
}

QVariantMap KdsModel::comptes() const {
    QVariantMap counts{{QStringLiteral("ALL"), int(m_gardees.size())},
                       {QStringLiteral("SUR_PLACE"), 0},
                       {QStringLiteral("A_EMPORTER"), 0},
                       {QStringLiteral("LIVRAISON"), 0}};
    for (const QVariant &row : m_gardees) {
        const QString mode = row.toMap().value(QStringLiteral("modeFamille")).toString();
        counts[mode] = counts.value(mode).toInt() + 1;
    }
    return counts;
}

void KdsModel::demarrer() {
    actualiser();
    m_poll.start();
}

void KdsModel::actualiser() {
    lire(false);
}

QVariantMap KdsModel::ligneAffichee(const QVariantMap &commande, const QDateTime &now) const {
    using namespace MenuCommande;
    QVariantList lignesAffichees;
    for (const QVariant &item : lignes(commande)) {
        const QVariantMap ligne = item.toMap();
        lignesAffichees.append(QVariantMap{
            {QStringLiteral("quantite"), quantite(ligne)},
            {QStringLiteral("nomProduit"), texteOuVide(ligne, QStringLiteral("nomProduit"))},
            {QStringLiteral("optionsTexte"), texteOuVide(ligne, QStringLiteral("optionsTexte"))},
            {QStringLiteral("note"), texteOuVide(ligne, QStringLiteral("note"))},
        });
    }
    const QVariant createdAt = commande.value(QStringLiteral("createdAt"));
    const int age = ageMinutes(createdAt, now);
    return QVariantMap{
        {QStringLiteral("id"), id(commande)},
        {QStringLiteral("reference"), texteOuVide(commande, QStringLiteral("reference"))},
        {QStringLiteral("enPreparation"), statut(commande) == kEnPreparation},
        {QStringLiteral("modeFamille"), modeFamille(commande)},
        {QStringLiteral("modeLabel"), modeLabel(commande)},
        {QStringLiteral("age"), age},
        {QStringLiteral("ageNiveau"), niveauAge(age)},
        {QStringLiteral("lignes"), lignesAffichees},
        {QStringLiteral("note"), texteOuVide(commande, QStringLiteral("note"))},
        {QStringLiteral("createdAt"), texteOuVide(commande, QStringLiteral("createdAt"))},
        {QStringLiteral("commande"), commande},
    };
}

bool KdsModel::appliquer(const QVariantList &commandes, quint64 numero) {
    if (numero <= m_applique)
        return false;
    const QDateTime now = m_horloge ? m_horloge() : QDateTime::currentDateTimeUtc();
    // Everything is read before anything changes: a record of another type
    // leaves the screen as it was, with the error.
    QVariantList gardees;
    QStringList ids;
    bool nouvelle = false;
    for (const QVariant &item : commandes) {
        const QVariantMap commande = item.toMap();
        const std::optional<QString> statut = MenuCommande::texte(commande, QStringLiteral("statut"));
        if (statut != kEnAttente && statut != kEnPreparation)
            continue;
        QVariantMap row = ligneAffichee(commande, now);
        const QString id = row.value(QStringLiteral("id")).toString();
        nouvelle = nouvelle || (statut == kEnAttente && !m_vus.contains(id));
        ids.append(id);
        gardees.append(std::move(row));
    }
    for (const QString &id : ids)
        m_vus.insert(id);
    const bool signaler = nouvelle && !m_premier;
    m_premier = false;
    m_applique = numero;
    m_gardees = std::move(gardees);
    m_loading = false;
    m_erreur.clear();
    recalculer();
    emit changed();
    if (signaler)
        emit nouvelleCommande();
    return true;
}

void KdsModel::recalculer() {
    QVariantList visibles;
    for (const QVariant &item : m_gardees) {
        QVariantMap row = item.toMap();
        if (m_filtre != u"ALL" && row.value(QStringLiteral("modeFamille")).toString() != m_filtre)
            continue;
        row.insert(QStringLiteral("occupe"), m_occupees.contains(row.value(QStringLiteral("id")).toString()));
        visibles.append(row);
    }
    std::stable_sort(visibles.begin(), visibles.end(), [](const QVariant &a, const QVariant &b) {
        return a.toMap().value(QStringLiteral("createdAt")).toString() <
               b.toMap().value(QStringLiteral("createdAt")).toString();
    });
    m_visibles = visibles;
}

QCoro::Task<void> KdsModel::lire(bool demande) {
    if (m_lectureEnCours) {
        // A poll during a read is skipped; an action's read follows it.
        m_relire = m_relire || demande;
        co_return;
    }
    m_lectureEnCours = true;
    QPointer<KdsModel> self(this);
    do {
        m_relire = false;
        const quint64 numero = ++m_demandes;
        const std::optional<QString> espace = m_espaceId;
        MenuApi *menu = MenuApi::of(ProviderContainer::current());
        try {
            const QVariantList answer = co_await menu->commandes(espace);
            if (!self)
                co_return;
            appliquer(answer, numero);
        } catch (...) {
            if (!self)
                co_return;
            m_erreur = failureText(std::current_exception());
            m_loading = false;
            emit changed();
        }
    } while (m_relire);
    m_lectureEnCours = false;
}

void KdsModel::changerStatut(const QString &commandeId, const QString &statut) {
    if (m_occupees.contains(commandeId))
        return;
    m_occupees.insert(commandeId);
    recalculer();
    emit changed();
    envoyerStatut(commandeId, statut);
}

QCoro::Task<void> KdsModel::envoyerStatut(QString commandeId, QString statut) {
    QPointer<KdsModel> self(this);
    MenuApi *menu = MenuApi::of(ProviderContainer::current());
    QString failure;
    try {
        co_await menu->setCommandeStatut(commandeId, statut);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    m_occupees.remove(commandeId);
    if (!failure.isEmpty())
        emit echec(QStringLiteral("Échec : ") + failure);
    recalculer();
    emit changed();
    lire(true);
}

void KdsModel::imprimer(const QString &commandeId) {
    for (const QVariant &item : m_gardees) {
        const QVariantMap row = item.toMap();
        if (row.value(QStringLiteral("id")).toString() == commandeId) {
            imprimerTicket(row.value(QStringLiteral("commande")).toMap());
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
        const DocumentWorker::Build job = [commande, espaceNom] {
            return KitchenTicket::build(commande, espaceNom);
        };
        const QByteArray pdf = co_await DocumentWorker::build(job);
        const QString nom = QStringLiteral("Ticket cuisine ") +
                            MenuCommande::texteOuVide(commande, QStringLiteral("reference"));
        const Imprimante &imprimer = imprimante();
        if (imprimer)
            co_await imprimer(pdf, nom);
        else
            co_await imprimerSurLeRouleau(pdf, nom);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (self && !failure.isEmpty())
        emit echec(QStringLiteral("Impression impossible : ") + failure);
}
