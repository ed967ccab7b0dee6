/*
 * Keeps the order cards of one space and runs the actions on them. A watched provider entry
 * supplies the orders; rebuild turns them into rows, adds the busy and verification marks kept by
 * order id, and hands them to m_cartes. An action marks its order busy, rebuilds, then awaits the
 * back end in a coroutine. Success asks for a new read of the list; so does a failure whose
 * outcome is unknown, and relu settles that order once the read ends. The marks reach the screen
 * only through rebuild, so a change to them must be followed by one.
 */
#include "menu_commandes_model.h"

#include "core/api/api_exception.h"
#include "core/providers/provider_container.h"
#include "core/theme/formats.h"
#include "menu_api.h"
#include "menu_commande.h"

namespace {
// Not a status but a marker that lets a payment share changerStatut and envoyer with the status
// changes. envoyer compares with it to choose payerCommande, and statutApres turns it into PAYEE
// before anything is shown.
const QString kPayer = QStringLiteral("__payer");

// The status an action gives the order once made.
QString statutApres(const QString &action) {
    return action == kPayer ? QStringLiteral("PAYEE") : action;
}

QString couleurStatut(const QString &statut) {
    if (statut == u"EN_ATTENTE")
        return QStringLiteral("warning");
    if (statut == u"EN_PREPARATION")
        return QStringLiteral("info");
    if (statut == u"SERVIE")
        return QStringLiteral("gold");
    if (statut == u"PAYEE")
        return QStringLiteral("success");
    return QStringLiteral("textMuted");
}

const QList<QByteArray> kRoles{"commandeId", "carte", "occupe", "locationOccupee", "verification", "issue"};

// More lenient than MenuCommande::montant: a text that is not a number counts as 0 and does not
// throw.
double nombre(const QVariant &value) {
    return value.isValid() && !value.isNull() ? value.toDouble() : 0;
}
} // namespace

MenuCommandesModel::MenuCommandesModel(QObject *parent) : QObject(parent), m_cartes(kRoles, this) {}

void MenuCommandesModel::setEspaceId(const QString &id) {
    // The same id is skipped only while a watch exists: if there was no container the first time,
    // a later call with that id tries again.
    if (id == m_espaceId && m_watch)
        return;
    m_espaceId = id;
    // m_watch is a QPointer, so it is null after this delete; without a container, the rebuild
    // below then finds no entry and makes no cards.
    delete m_watch.data();
    if (ProviderContainer *container = ProviderContainer::current()) {
        m_watch = container->watch(menuCommandesProvider, m_espaceId, this);
        connect(m_watch->entry(), &ProviderEntry::changed, this, &MenuCommandesModel::rebuild);
        connect(m_watch->entry(), &ProviderEntry::settled, this, &MenuCommandesModel::relu);
    }
    rebuild();
}

// True on a first read only: once there is a value or an error, a new read leaves it on screen and
// this stays false.
bool MenuCommandesModel::loading() const {
    return m_watch && m_watch->entry()->loading() && !m_watch->entry()->hasValue() &&
           !m_watch->entry()->hasError();
}

QString MenuCommandesModel::erreur() const {
    if (m_watch && m_watch->entry()->hasError())
        return m_watch->entry()->error();
    return m_erreurCartes;
}

QVariantMap MenuCommandesModel::carte(const QVariantMap &commande) {
    using namespace MenuCommande;
    const QString statutCode = statut(commande);
    QVariantList lignesCarte;
    for (const QVariant &item : lignes(commande)) {
        const QVariantMap ligne = item.toMap();
        const int q = quantite(ligne);
        // The line's amount is worked out before it is formatted: 3 items at 2.5 give 7.5, then
        // the money text.
        lignesCarte.append(QVariantMap{
            {QStringLiteral("quantite"), q},
            {QStringLiteral("nomProduit"), texteOuVide(ligne, QStringLiteral("nomProduit"))},
            {QStringLiteral("optionsTexte"), texteOuVide(ligne, QStringLiteral("optionsTexte"))},
            // The customer's word on this line ("Sans oignon"), as the kitchen sees it.
            {QStringLiteral("note"), texteOuVide(ligne, QStringLiteral("note"))},
            {QStringLiteral("montant"), Formats::money(montant(ligne, QStringLiteral("prixUnitaire")) * q)},
        });
    }
    const bool livraison = modeFamille(commande) == u"LIVRAISON";
    const QString adresse = texteOuVide(commande, QStringLiteral("adresseLivraison"));
    const QString tel = texteOuVide(commande, QStringLiteral("clientTel"));
    QStringList client;
    if (const QString nom = texteOuVide(commande, QStringLiteral("clientNom")); !nom.isEmpty())
        client << QStringLiteral("👤 ") + nom;
    if (const QString note = texteOuVide(commande, QStringLiteral("note")); !note.isEmpty())
        client << QStringLiteral("📝 ") + note;
    const double frais = montant(commande, QStringLiteral("fraisLivraison"));
    QString location = QStringLiteral("Location");
    const QDateTime evenement =
        QDateTime::fromString(texteOuVide(commande, QStringLiteral("dateEvenement")), Qt::ISODateWithMs);
    // The time is made local before the day is taken, so an event at 23:30 UTC shows the next
    // day's date at UTC+1. A missing or unreadable date leaves plain "Location".
    if (evenement.isValid())
        location += QStringLiteral(" · ") + evenement.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
    const double caution = montant(commande, QStringLiteral("cautionTotal"));
    const std::optional<QString> suivante = etapeLocationSuivante(commande);
    const QVariant confirme = commande.value(QStringLiteral("clientConfirmeAt"));
    return QVariantMap{
        {QStringLiteral("id"), id(commande)},
        {QStringLiteral("reference"), texteOuVide(commande, QStringLiteral("reference"))},
        {QStringLiteral("statut"), statutCode},
        {QStringLiteral("statutLabel"), statutLabel(statutCode)},
        {QStringLiteral("statutCouleur"), couleurStatut(statutCode)},
        {QStringLiteral("modeFamille"), modeFamille(commande)},
        {QStringLiteral("modeLabel"), modeLabel(commande)},
        {QStringLiteral("confirme"), confirme.isValid() && confirme.typeId() != QMetaType::Nullptr},
        {QStringLiteral("lignes"), lignesCarte},
        {QStringLiteral("blocLivraison"), livraison && (!adresse.isEmpty() || !tel.isEmpty())},
        {QStringLiteral("zone"), texteOuVide(commande, QStringLiteral("zoneLivraison"))},
        {QStringLiteral("adresse"), adresse},
        {QStringLiteral("telephone"), tel},
        {QStringLiteral("estLocation"), estLocation(commande)},
        {QStringLiteral("location"), location},
        {QStringLiteral("caution"),
         caution > 0 ? QStringLiteral("Caution ") + Formats::money(caution) : QString()},
        {QStringLiteral("etapeLocation"), etapeLocationLabel(statutLocation(commande))},
        {QStringLiteral("etapeSuivante"), suivante.value_or(QString())},
        {QStringLiteral("etapeSuivanteLabel"),
         suivante ? QStringLiteral("→ ") + etapeLocationLabel(*suivante) : QString()},
        {QStringLiteral("client"), client.join(QStringLiteral("   "))},
        {QStringLiteral("total"), Formats::money(total(commande))},
        {QStringLiteral("frais"),
         frais > 0 ? QStringLiteral("dont ") + Formats::money(frais) + QStringLiteral(" livraison")
                   : QString()},
        {QStringLiteral("payee"), payee(commande)},
        // The delivery controls, on an unpaid delivery only.
        {QStringLiteral("controlesLivraison"), livraison && !payee(commande)},
        {QStringLiteral("statutLivraison"), statutLivraison(commande)},
        {QStringLiteral("livreurToken"), texteOuVide(commande, QStringLiteral("livreurToken"))},
        {QStringLiteral("suiviToken"), texteOuVide(commande, QStringLiteral("suiviToken"))},
    };
}

QVariantMap MenuCommandesModel::recap(const QVariantMap &stats) {
    QVariantList tables;
    for (const QVariant &item : stats.value(QStringLiteral("tables")).toList()) {
        const QVariantMap table = item.toMap();
        // The lambda is called on the spot with "nbCommandes". A missing count becomes a dash
        // while 0 stays 0: 3 orders without a client count give "3 cmd · – client(s)".
        const QString text = [&](const char *key) {
            const QVariant v = table.value(QLatin1String(key));
            return v.isValid() && !v.isNull() ? v.toString() : QStringLiteral("–");
        }("nbCommandes");
        const QVariant clients = table.value(QStringLiteral("nbClients"));
        tables.append(QVariantMap{
            {QStringLiteral("numero"), table.value(QStringLiteral("numero")).toString()},
            {QStringLiteral("detail"),
             text + QStringLiteral(" cmd · ") +
                 (clients.isValid() && !clients.isNull() ? clients.toString() : QStringLiteral("–")) +
                 QStringLiteral(" client(s)")},
            {QStringLiteral("total"), Formats::money(nombre(table.value(QStringLiteral("totalEncaisse"))))},
        });
    }
    return QVariantMap{
        {QStringLiteral("nbCommandes"), Formats::number(nombre(stats.value(QStringLiteral("nbCommandes"))))},
        {QStringLiteral("totalEncaisse"),
         Formats::money(nombre(stats.value(QStringLiteral("totalEncaisse"))))},
        {QStringLiteral("resteARegler"), Formats::money(nombre(stats.value(QStringLiteral("resteARegler"))))},
        {QStringLiteral("tables"), tables},
    };
}

// The rows are made afresh from the entry and the local marks. The order of steps matters:
// m_faites is emptied before the rows are made, which is what lets their "occupe" go back to
// false.
void MenuCommandesModel::rebuild() {
    QList<QVariantMap> cartes;
    m_erreurCartes.clear();
    // The list read after actions that were made: it shows them.
    QHash<QString, QString> montrees;
    // Taken only from a settled list with a value. During a read or after a failed one m_faites is
    // kept, so changerStatut still turns those orders away.
    if (m_watch && !m_watch->entry()->loading() && m_watch->entry()->hasValue() &&
        !m_watch->entry()->hasError())
        montrees = std::exchange(m_faites, {});
    // A rental step answered shows at once; the list read after it replaces it.
    if (m_watch && m_watch->entry()->loading())
        m_rechargeVue = m_rechargeVue || m_rechargeAttendue;
    else if (m_rechargeVue) {
        // m_rechargeAttendue is set when a rental step is answered, m_rechargeVue once a rebuild
        // then sees the entry loading. The first rebuild after that with the loading over lands
        // here, and the list's own steps take over. Clearing without having seen the loading could
        // bring back the old step while the old list is still there.
        m_etapesLocation.clear();
        m_rechargeVue = m_rechargeAttendue = false;
    }
    if (m_watch && m_watch->entry()->hasValue() && !m_watch->entry()->hasError()) {
        QHash<QString, QString> statuts;
        try {
            for (const QVariant &item : m_watch->entry()->value().toList()) {
                QVariantMap commande = item.toMap();
                const std::optional<QString> statut = MenuCommande::texte(commande, QStringLiteral("statut"));
                const QString id = MenuCommande::id(commande);
                // Recorded before the cancelled orders are skipped, so a verified or held one is
                // reported as "Annulée" and not as gone from the list.
                statuts.insert(id, statut.value_or(QStringLiteral("EN_ATTENTE")));
                if (statut == QStringLiteral("ANNULEE"))
                    continue;
                // Changed in the local copy before carte reads it, so the label and the next step
                // both follow: after an answer of LIVRE the card offers RECUPERE, even if the list
                // still says RESERVE.
                if (m_etapesLocation.contains(id))
                    commande.insert(QStringLiteral("statutLocation"), m_etapesLocation.value(id));
                cartes.append(QVariantMap{
                    {QStringLiteral("commandeId"), id},
                    {QStringLiteral("carte"), carte(commande)},
                    {QStringLiteral("occupe"),
                     m_occupees.contains(id) || m_aVerifier.contains(id) || m_faites.contains(id)},
                    {QStringLiteral("locationOccupee"), m_locationsOccupees.contains(id)},
                    {QStringLiteral("verification"), m_aVerifier.contains(id)},
                    {QStringLiteral("issue"), QString()},
                });
            }
            // Reached only when the whole list could be read: if one order throws, the statuses of
            // the last good read stay and no card is shown.
            m_statuts = statuts;
        } catch (...) {
            m_erreurCartes = failureText(std::current_exception());
            cartes.clear();
        }
    }
    // A card acted on keeps its place and its mark a while longer, now that
    // the list shows the change (a cancelled order leaves after that).
    for (auto it = montrees.cbegin(); it != montrees.cend(); ++it)
        m_cartes.marquer(it.key(), MenuCommande::statutLabel(it.value()), kTenueMs);
    // A card held in place says what its order became.
    const CartesModel::Partie partie = [this](QVariantMap &ligne) {
        MenuCommande::marquerIssue(ligne, m_statuts);
    };
    m_cartes.appliquer(cartes, partie);
    emit changed();
}

// A read of the list ended: an order whose action had no answer is now
// shown as the back end has it.
void MenuCommandesModel::relu() {
    // After a failed read the orders remain to be verified and wait for a later one.
    if (m_aVerifier.isEmpty() || !m_watch || m_watch->entry()->hasError())
        return;
    // Emptied before the rebuild below, which then shows these cards as no longer under
    // verification. The comparison that follows uses m_statuts as the last rebuild left it, so a
    // rebuild on the new list must already have run.
    const QHash<QString, QString> verifiees = std::exchange(m_aVerifier, {});
    m_cartes.retenir(kRetenueMs);
    // Made after all: marked as an answered action is.
    for (auto it = verifiees.cbegin(); it != verifiees.cend(); ++it)
        if (!it.value().isEmpty() && m_statuts.value(it.key()) == it.value())
            m_cartes.marquer(it.key(), MenuCommande::statutLabel(it.value()), kTenueMs);
    rebuild();
    // Sent after the rebuild and from the local copy, so a receiver that starts another action
    // cannot disturb the loop. Without a reference on the card, the text says "La commande".
    for (const QString &id : verifiees.keys()) {
        const QVariantMap carte = m_cartes.ligne(id).value(QStringLiteral("carte")).toMap();
        emit verifie(
            MenuCommande::verifieTexte(carte.value(QStringLiteral("reference")).toString(), id, m_statuts));
    }
}

void MenuCommandesModel::echoue(const QString &commandeId, std::exception_ptr failure,
                                const QString &statut) {
    const QString texte = failureText(failure);
    m_cartes.retenir(kRetenueMs);
    // The action may have been made, so the order stays blocked until a read tells. `statut` is
    // what the list should show if it was; it is empty for a rental step, which relu then does not
    // mark. The entry goes in before the new read is asked for, so that relu finds it.
    if (outcomeUnknown(failure)) {
        m_aVerifier.insert(commandeId, statut);
        emit echec(QStringLiteral("Résultat inconnu (") + texte +
                   QStringLiteral(") : la commande est vérifiée auprès du serveur."));
        actualiser();
    } else {
        emit echec(QStringLiteral("Échec : ") + texte);
    }
}

void MenuCommandesModel::avancerLocation(const QString &commandeId, const QString &etape) {
    // Rental steps and status changes have separate busy sets, so one of each may run on the same
    // order; an order under verification blocks both.
    if (m_locationsOccupees.contains(commandeId) || m_aVerifier.contains(commandeId) || etape.isEmpty())
        return;
    m_locationsOccupees.insert(commandeId);
    rebuild();
    envoyerLocation(commandeId, etape);
}

// The parameters are taken by value because a reference could dangle once the coroutine is
// suspended. The model may be destroyed during the wait, so no member is touched after it until
// `self` has been checked.
QCoro::Task<void> MenuCommandesModel::envoyerLocation(QString commandeId, QString etape) {
    QPointer<MenuCommandesModel> self(this);
    MenuApi *menu = MenuApi::of(ProviderContainer::current());
    std::exception_ptr failure;
    QVariantMap answer;
    try {
        answer = co_await menu->setLocation(commandeId, etape);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_locationsOccupees.remove(commandeId);
    if (!failure) {
        // An answer without the step (an empty body) still means it was made.
        const QVariant nouvelle = answer.value(QStringLiteral("statutLocation"));
        m_etapesLocation.insert(commandeId,
                                nouvelle.typeId() == QMetaType::QString ? nouvelle.toString() : etape);
        // Set before the reload is asked for, so a rebuild that sees the entry loading can take
        // note of it.
        m_rechargeAttendue = true;
        actualiser();
    } else {
        echoue(commandeId, failure, QString());
    }
    rebuild();
}

void MenuCommandesModel::actualiser() {
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(menuCommandesProvider, m_espaceId);
}

void MenuCommandesModel::changerStatut(const QString &commandeId, const QString &statut) {
    // Three stages turn a second action away: the request is running, it was made but the list has
    // not been read again, or its outcome is unknown.
    if (m_occupees.contains(commandeId) || m_faites.contains(commandeId) || m_aVerifier.contains(commandeId))
        return;
    // A card held in place offers nothing.
    if (m_cartes.ligne(commandeId).value(QStringLiteral("partie")).toBool())
        return;
    // Marked before the request goes out, so a second click meets the test above.
    m_occupees.insert(commandeId);
    rebuild();
    envoyer(commandeId, statut);
}

void MenuCommandesModel::payer(const QString &commandeId) {
    changerStatut(commandeId, kPayer);
}

QCoro::Task<void> MenuCommandesModel::envoyer(QString commandeId, QString statut) {
    QPointer<MenuCommandesModel> self(this);
    MenuApi *menu = MenuApi::of(ProviderContainer::current());
    std::exception_ptr failure;
    try {
        if (statut == kPayer)
            co_await menu->payerCommande(commandeId);
        else
            co_await menu->setCommandeStatut(commandeId, statut);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // On success the order passes from m_occupees to m_faites, on an unknown outcome to
    // m_aVerifier; a plain failure frees it here. A payment comes in as kPayer, is kept as PAYEE
    // and marks the card "Payé".
    m_occupees.remove(commandeId);
    if (!failure) {
        // Marked at once with what was done; busy until the list read again.
        m_faites.insert(commandeId, statutApres(statut));
        m_cartes.marquer(commandeId, MenuCommande::statutLabel(statutApres(statut)), kTenueMs);
        actualiser();
    } else {
        echoue(commandeId, failure, statutApres(statut));
    }
    rebuild();
}
