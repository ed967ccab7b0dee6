#include "pos_checkout.h"
#include "tour_par_cle.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/offline/connectivity.h"
#include "core/offline/offline_queue.h"
#include "core/offline/refused_writes.h"
#include "core/providers/provider_container.h"
#include "core/session/view_only.h"
#include "core/services/documents/document_error.h"
#include "core/services/documents/document_folder.h"
#include "core/services/documents/document_worker.h"
#include "core/services/documents/url_opener.h"
#include "core/services/documents/whatsapp.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "core/ui/nombre_saisi.h"
#include "pos_recu.h"
#include "pos_storage.h"
#include "pos_sync_service.h"

namespace {
const QString kFcfa = QStringLiteral("FCFA");
const QString kKindStock = QStringLiteral("stock");
const QString kKindRetourStock = QStringLiteral("stock-retour");
const QString kProduitsPath = QStringLiteral("/vovad/pos/produits");
// In a queued stock change's context: the catalogue's update its first try
// decided, where the back end lacks the relative change.
const QString kCatalogueDecided = QStringLiteral("catalogue");

QSet<QString> &verrous() {
    static QSet<QString> keys;
    return keys;
}

QString failureOf(std::exception_ptr error) {
    return failureText(error, QStringLiteral("Erreur inconnue"));
}

std::optional<Remise> remiseOf(const QJsonObject &object) {
    const QJsonValue value = object.value("remise");
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        throw FormatError(QStringLiteral("Commande illisible : « remise »"));
    return Remise::fromJson(value.toObject());
}

LigneVente ligneVenteOf(const LignePanier &ligne) {
    LigneVente out{ligne.produit.nom, ligne.produit.categorie, ligne.produit.prix, ligne.quantite, {}, {}};
    // The same rule as the stock decrease queued with the sale (baissesDeStock).
    if (ligne.produit.stock && ligne.quantite >= 1)
        out.stockProduitId = ligne.produit.id;
    if (ligne.produit.categorie == CategorieProduit::ticket)
        out.qrCode = PosTickets::nouveauCode(QDateTime::currentMSecsSinceEpoch());
    return out;
}

QString modeLabel(ModePaiement mode) {
    return labelOf(modePaiementLabels(), mode);
}

ProviderContainer *container() {
    return ProviderContainer::current();
}

bool horsLigne() {
    ProviderContainer *c = container();
    return c && c->notifier<Connectivity>()->offline();
}

void lancerPoussee() {
    ProviderContainer *c = container();
    if (!c)
        return;
    auto *ventes = c->notifier<VentesNonSyncNotifier>();
    if (horsLigne())
        ventes->rafraichir();
    else
        ventes->lancer();
}

QCoro::Task<void> souvenirClient(Vente vente) {
    if (vente.clientNom.isEmpty() && vente.clientTel.isEmpty())
        co_return;
    try {
        co_await upsertClient(vente.clientNom, vente.clientTel);
    } catch (...) {
        // The sale is stored; a customer not remembered is typed again next time.
    }
}

Vente venteOf(const QVariantMap &map) {
    return Vente::fromJson(QJsonObject::fromVariantMap(map));
}

QueryParams caisseQuery(const QString &caisseId) {
    return {{QStringLiteral("caisseId"), caisseId}};
}

std::optional<QJsonObject> produitDeListe(const QJsonValue &liste, const QString &produitId) {
    for (const QJsonValue &item : liste.toArray())
        if (item.toObject().value("id").toString() == produitId)
            return item.toObject();
    return std::nullopt;
}

// The catalogue's stock update after a sale: the stock lowered by what was
// sold, kept within 0 to 999 999.
QJsonObject stockApresVente(double stock, int quantite) {
    const double reste = std::isfinite(stock) ? std::clamp(stock - quantite, 0.0, 999999.0) : 0.0;
    return {{"stock", qint64(reste)}};
}

// The catalogue's stock update after a cancellation: the stock raised by
// what comes back, kept within 0 to 999 999.
QJsonObject stockApresRetour(double stock, int quantite) {
    const double total = std::isfinite(stock) ? std::clamp(stock + quantite, 0.0, 999999.0) : 0.0;
    return {{"stock", qint64(total)}};
}

// Queued stock changes are sent by their own routine, whichever replay or
// checkout sends them.
[[maybe_unused]] const bool stockSenderRegistered =
    (OfflineQueue::setSender(kKindStock, &PosEncaissement::envoyerBaisseStock), true);
[[maybe_unused]] const bool stockReturnSenderRegistered =
    (OfflineQueue::setSender(kKindRetourStock, &PosEncaissement::envoyerRetourStock), true);
// No list or figure of the other screens shows stock: a stock change sent
// after a sale must not make them all read the back end again while the
// sale's push waits for a connection.
[[maybe_unused]] const bool stockKindsUnlisted =
    (OfflineQueue::setUnlisted(kKindStock), OfflineQueue::setUnlisted(kKindRetourStock), true);
// A stock change follows a sale as it was made: nothing in it is for the
// user to correct (a product gone, a role changed), only to try again or
// discard.
[[maybe_unused]] const bool stockKindsDescribed =
    (RefusedWrites::describe(kKindStock, RefusedKind{QStringLiteral("Stock après une vente"), {}}),
     RefusedWrites::describe(kKindRetourStock, RefusedKind{QStringLiteral("Stock après une annulation"), {}}),
     true);
} // namespace

double CommandeAEncaisser::totalBrut() const {
    double brut = 0;
    for (const LignePanier &ligne : lignes)
        brut += ligne.produit.prix * ligne.quantite;
    return brut;
}

double CommandeAEncaisser::montantRemise() const {
    return remise ? remise->calculer(totalBrut()) : 0;
}

double CommandeAEncaisser::total() const {
    return totalBrut() - montantRemise();
}

CommandeAEncaisser CommandeAEncaisser::fromJson(const QJsonObject &object) {
    CommandeAEncaisser commande;
    commande.label = object.value("label").toString(QStringLiteral("Commande"));
    const QJsonValue lignes = object.value("lignes");
    if (!lignes.isUndefined() && !lignes.isArray())
        throw FormatError(QStringLiteral("Commande illisible : « lignes »"));
    for (const QJsonValue &item : lignes.toArray()) {
        if (!item.isObject())
            throw FormatError(QStringLiteral("Commande illisible : une ligne n'est pas un objet"));
        LignePanier ligne = LignePanier::fromJson(item.toObject());
        if (ligne.quantite < 1)
            throw FormatError(QStringLiteral("Commande illisible : quantité %1").arg(ligne.quantite));
        // One line per product, as the order keeps them: a later one replaces.
        const auto same = std::find_if(commande.lignes.begin(), commande.lignes.end(),
                                       [&](const LignePanier &l) { return l.produit.id == ligne.produit.id; });
        if (same != commande.lignes.end())
            *same = ligne;
        else
            commande.lignes.append(ligne);
    }
    commande.remise = remiseOf(object);
    commande.reservationId = object.value("reservationId").toString();
    commande.reservationLabel = object.value("reservationLabel").toString();
    commande.clientNom = object.value("clientNom").toString();
    commande.clientTel = object.value("clientTel").toString();
    commande.venteId = object.value("venteId").toString();
    return commande;
}

QString montantCourt(double amount) {
    QString text = Formats::money(amount);
    text.replace(kFcfa, QStringLiteral("F"));
    return text;
}

QString PosTickets::nouveauCode(qint64 epochMs) {
    QString digits;
    QRandomGenerator *secure = QRandomGenerator::system();
    for (int i = 0; i < 4; ++i)
        digits += QChar(char16_t(u'0' + secure->bounded(9)));
    return QStringLiteral("TKT_%1_%2").arg(epochMs).arg(digits);
}

QList<PosTickets::Unite> PosTickets::unites(const Vente &vente) {
    QList<Unite> out;
    for (const LigneVente &ligne : vente.lignes) {
        if (ligne.categorie != CategorieProduit::ticket)
            continue;
        const QString base = ligne.qrCode.isEmpty() ? QStringLiteral("TKT_") + vente.id : ligne.qrCode;
        for (int j = 0; j < ligne.quantite; ++j)
            out.append({ligne.nomProduit, base + QLatin1Char('_') + QString::number(j)});
    }
    return out;
}

QString PosTickets::texteWhatsApp(const QList<Unite> &unites) {
    QStringList lines{QStringLiteral("*Vos tickets Zelka Ridad*"), QString()};
    for (int i = 0; i < unites.size(); ++i) {
        lines.append(QStringLiteral("🎫 *Ticket %1* — %2").arg(i + 1).arg(unites[i].nom));
        lines.append(QStringLiteral("Code : ") + unites[i].code);
        lines.append(QString());
    }
    lines.append(QStringLiteral("_Présentez ce code à l'entrée_"));
    return lines.join(u'\n');
}

qint64 PaiementMixte::montantAffiche(double total) {
    if (!std::isfinite(total))
        return 0;
    return std::llround(total);
}

bool PaiementMixte::valide(double total, qint64 saisi) {
    return std::isfinite(total) && saisi == montantAffiche(total);
}

QList<PaiementLigne> PaiementMixte::parts(const QList<qint64> &montantsParMode) {
    QList<PaiementLigne> out;
    for (int mode = 0; mode < montantsParMode.size() && mode < modePaiementNames().size(); ++mode)
        if (montantsParMode[mode] > 0)
            out.append({ModePaiement(mode), double(montantsParMode[mode])});
    return out;
}

QString texteRecuWhatsApp(const Vente &vente) {
    QStringList lines{QStringLiteral("*🧾 Reçu Zelka Ridad*"), QString()};
    for (const LigneVente &ligne : vente.lignes)
        lines.append(QStringLiteral("%1× %2 — %3")
                         .arg(ligne.quantite)
                         .arg(ligne.nomProduit, Formats::money(ligne.prixUnitaire * ligne.quantite)));
    if (vente.remise)
        lines.append(QStringLiteral("Remise (%1) : -%2")
                         .arg(labelOf(motifRemiseLabels(), vente.remise->motif),
                              Formats::money(vente.remise->calculer(vente.totalBrut))));
    lines.append(QString());
    lines.append(QStringLiteral("*Total : ") + Formats::money(vente.total) + QLatin1Char('*'));
    lines.append(QStringLiteral("Paiement : ") + modeLabel(vente.modePaiement));
    lines.append(QString());
    lines.append(QStringLiteral("_Zelka Vovad_"));
    return lines.join(u'\n');
}

namespace {
// Sale ids are milliseconds made strictly increasing, so a run may hand them
// out a little ahead of the clock. The highest id given is kept on the
// device ("pos_ids_vente_reserves", with the account's sales and as long as
// them, across sign-outs) in the same commit as each sale: a later run,
// even after a kill or with the clock set back, starts past every stored
// sale and never gives an id that would replace one, and since the mark is
// what was given rather than a block reserved ahead, the next run's ids
// follow the clock again. The same mark is kept for the whole device
// ("pos_ids_vente_appareil"): staff of one venue take turns on one till, and
// an account signing in right after another ran ahead of the clock would
// otherwise hand out an id the venue's back end already holds for a sale.
const QString kIdsVente = QStringLiteral("pos_ids_vente_reserves");
const bool kIdsVenteDeclared =
    KeyLifetimes::declare(kIdsVente, KeyLifetime::Account,
                          "the highest sale id given: a reused one would replace a stored sale");
const QString kIdsVenteAppareil = QStringLiteral("pos_ids_vente_appareil");
const bool kIdsVenteAppareilDeclared =
    KeyLifetimes::declare(kIdsVenteAppareil, KeyLifetime::Device,
                          "the highest sale id given on this device, whichever account gave it");
qint64 g_dernierIdVente = 0;
std::optional<QString> g_idsVenteLusPour; // the account whose mark was read

qint64 idVenteSuivant() {
    return std::max(g_dernierIdVente + 1, QDateTime::currentMSecsSinceEpoch());
}

// An id a sale already has (an order confirmed before): kept only when it
// is one of ours, a time no later than a day past the clock or the ids
// given, so a damaged record cannot push every later id ahead.
QString idValide(const QString &id) {
    constexpr qint64 kJourMs = 86'400'000;
    bool ok = false;
    const qint64 value = id.toLongLong(&ok);
    const qint64 limite = std::max(g_dernierIdVente, QDateTime::currentMSecsSinceEpoch()) + kJourMs;
    return ok && value > 0 && value <= limite ? QString::number(value) : QString();
}

void retenirIdVente(const QString &id) {
    g_dernierIdVente = std::max(g_dernierIdVente, id.toLongLong());
}
} // namespace

QCoro::Task<void> lireIdsVente() {
    const QString account = Preferences::instance().account();
    if (g_idsVenteLusPour == account)
        co_return;
    const std::optional<QString> stored = co_await Preferences::instance().getString(kIdsVente);
    const std::optional<QString> storedDevice = co_await Preferences::instance().getString(kIdsVenteAppareil);
    // Held to the bounds of an id given: a damaged value near the end of
    // the integers would overflow the next id.
    g_dernierIdVente = std::max({g_dernierIdVente, idValide(stored.value_or(QString())).toLongLong(),
                                 idValide(storedDevice.value_or(QString())).toLongLong()});
    g_idsVenteLusPour = account;
}

void oublierIdsVente() {
    g_dernierIdVente = 0;
    g_idsVenteLusPour.reset();
}

qint64 prochainIdVente() {
    g_dernierIdVente = idVenteSuivant();
    return g_dernierIdVente;
}

Vente construireVente(const CommandeAEncaisser &commande, const QString &caisseId, const QString &serveurNom,
                      ModePaiement mode, const QList<PaiementLigne> &mixte, const QString &id) {
    Vente vente;
    for (const LignePanier &ligne : commande.lignes)
        vente.lignes.append(ligneVenteOf(ligne));
    vente.id = id.isEmpty() ? QString::number(prochainIdVente()) : id;
    vente.createdAt = QDateTime::currentDateTime();
    vente.caisseId = caisseId;
    vente.serveurNom = serveurNom;
    vente.reservationId = commande.reservationId;
    vente.clientNom = commande.clientNom;
    vente.clientTel = commande.clientTel;
    vente.totalBrut = commande.totalBrut();
    vente.total = commande.total();
    vente.remise = commande.remise;
    vente.paiementsMixtes = mixte;
    vente.modePaiement = mixte.isEmpty() ? mode : mixte.first().mode;
    return vente;
}

bool PosEncaissement::verrouiller(const QString &cle) {
    if (verrous().contains(cle))
        return false;
    verrous().insert(cle);
    return true;
}

void PosEncaissement::liberer(const QString &cle) {
    verrous().remove(cle);
}

bool PosEncaissement::estVerrouillee(const QString &cle) {
    return verrous().contains(cle);
}

QString PosEncaissement::cheminBaisseStock(const QString &produitId) {
    return QStringLiteral("/vovad/pos/produits/") + QString::fromLatin1(QUrl::toPercentEncoding(produitId)) +
           QStringLiteral("/decrement-stock");
}

QList<PendingWrite> PosEncaissement::baissesDeStock(const Vente &vente, const QList<LignePanier> &lignes) {
    QList<PendingWrite> writes;
    for (const LignePanier &ligne : lignes) {
        if (!ligne.produit.stock || ligne.quantite < 1)
            continue; // a product whose stock is not counted sends nothing
        const QJsonObject body{{"quantite", ligne.quantite}};
        PendingWrite write =
            PendingWrite::create(cheminBaisseStock(ligne.produit.id), body, kKindStock,
                                 QStringLiteral("Stock : -%1 %2").arg(ligne.quantite).arg(ligne.produit.nom),
                                 QStringLiteral("stock-%1-%2").arg(vente.id, ligne.produit.id));
        write.context = QJsonObject{
            {"caisseId", vente.caisseId}, {"produitId", ligne.produit.id}, {"quantite", ligne.quantite}};
        writes.append(write);
    }
    return writes;
}

QString PosEncaissement::cheminRetourStock(const QString &produitId) {
    return QStringLiteral("/vovad/pos/produits/") + QString::fromLatin1(QUrl::toPercentEncoding(produitId)) +
           QStringLiteral("/restore-stock");
}

QList<PendingWrite> PosEncaissement::retoursDeStock(const Vente &vente) {
    QList<PendingWrite> writes;
    for (const LigneVente &ligne : vente.lignes) {
        if (ligne.stockProduitId.isEmpty() || ligne.quantite < 1)
            continue;
        const QJsonObject body{{"quantite", ligne.quantite}};
        const QString cle = QStringLiteral("retour-%1-%2").arg(vente.id, ligne.stockProduitId);
        PendingWrite write = PendingWrite::create(
            cheminRetourStock(ligne.stockProduitId), body, kKindRetourStock,
            QStringLiteral("Stock : +%1 %2").arg(ligne.quantite).arg(ligne.nomProduit), cle);
        write.context = QJsonObject{
            {"caisseId", vente.caisseId}, {"produitId", ligne.stockProduitId}, {"quantite", ligne.quantite}};
        writes.append(write);
    }
    return writes;
}

QCoro::Task<bool> PosEncaissement::annuler(QString caisseId, QString venteId, QDate jour,
                                           MotifAnnulation motif, QDateTime quand) {
    // A cancellation goes to the ledger with the push: never in a view.
    ViewOnly::ensureMayWrite();
    const QString account = Preferences::instance().account();
    QList<Vente> ventes = co_await loadVentesCaisseDuJour(caisseId, jour);
    const auto trouver = [&venteId](const QList<Vente> &liste) -> std::optional<Vente> {
        for (const Vente &v : liste)
            if (v.id == venteId)
                return v;
        return std::nullopt;
    };
    std::optional<Vente> vente = trouver(ventes);
    if (!vente) {
        ventes = co_await loadVentesCaisse(caisseId);
        vente = trouver(ventes);
    }
    if (!vente || vente->annule)
        co_return false;
    // A sale stored without its register's id is still of this register: its
    // returns need it to read the stock again where the back end lacks the
    // relative increase.
    if (vente->caisseId.isEmpty())
        vente->caisseId = caisseId;
    const QList<PendingWrite> retours = retoursDeStock(*vente);
    DeviceRecordList::Batch lot(account);
    annulerVenteAuLot(lot, caisseId, venteId, motif, quand);
    for (const PendingWrite &write : retours)
        OfflineQueue::addTo(lot, write);
    co_await lot.commit();
    ventesModifiees();
    ProviderContainer *c = container();
    if (c && !retours.isEmpty()) {
        OfflineQueue *queue = c->notifier<OfflineQueue>();
        queue->adopt(account, retours, /*sentAtOnce*/ true);
        try {
            co_await queue->sendNow(account, retours);
        } catch (...) {
            // Still queued: the next replay sends them.
        }
    }
    co_return true;
}

QCoro::Task<void> PosEncaissement::envoyerBaisseStock(ApiClient *api, PendingWrite write, QString account) {
    co_await envoyerChangementStock(api, write, account, &stockApresVente);
}

QCoro::Task<void> PosEncaissement::envoyerRetourStock(ApiClient *api, PendingWrite write, QString account) {
    co_await envoyerChangementStock(api, write, account, &stockApresRetour);
}

// Each of its requests names the write's account: should another session
// begin between them, the rest is not sent with that session's token.
QCoro::Task<void> PosEncaissement::envoyerChangementStock(ApiClient *api, PendingWrite write, QString account,
                                                          QJsonObject (*stockApres)(double, int)) {
    RequestOptions options;
    options.idempotencyKey = write.idempotencyKey;
    options.account = account;
    try {
        co_await api->request("POST", write.path, write.body, QueryParams(), true, options);
        co_return;
    } catch (const ApiException &e) {
        // A 404 from a back end that lacks the relative change is not a
        // refusal of the stock's change: the catalogue's own update follows.
        if (e.statusCode != 404)
            throw;
    }
    const QString caisseId = write.context.value("caisseId").toString();
    const QString produitId = write.context.value("produitId").toString();
    const int quantite = write.context.value("quantite").toInt();
    if (caisseId.isEmpty() || produitId.isEmpty() || quantite < 1)
        throw ApiException(404, QStringLiteral("Produit introuvable"));
    // One product's updates go one after the other: each reads the stock
    // the one before it left, where side by side the second would write
    // over the first's change.
    const QString produitCle = account + QLatin1Char('/') + caisseId + QLatin1Char('/') + produitId;
    const TourParCle::Place tour = co_await TourParCle::attendre(produitCle);
    // The update an earlier try decided is sent again as it was, under its
    // key: that try's answer may have been lost after the back end made
    // it, and reading the stock again would lower it twice (or, under the
    // same key, be refused as another request). A version sent again after
    // a refusal has a key of its own: the refused update made nothing, so
    // it decides again from the stock as it is then.
    RequestOptions patchOptions;
    patchOptions.idempotencyKey = write.idempotencyKey + QStringLiteral("-catalogue");
    patchOptions.account = account;
    const QJsonObject decide = write.context.value(kCatalogueDecided).toObject();
    QJsonObject changes;
    if (decide.value("idempotencyKey").toString() == patchOptions.idempotencyKey)
        changes = decide.value("body").toObject();
    if (changes.isEmpty()) {
        // The stock as the back end holds it now, not as the till last read it.
        const QueryParams query = caisseQuery(caisseId);
        RequestOptions readOptions;
        readOptions.account = account;
        const QJsonValue liste =
            co_await api->request("GET", kProduitsPath, std::nullopt, query, true, readOptions);
        const std::optional<QJsonObject> produit = produitDeListe(liste, produitId);
        const QJsonValue stock = produit ? produit->value("stock") : QJsonValue();
        if (!produit || !stock.isDouble())
            co_return; // gone since, or its stock no longer counted: nothing to change
        changes = stockApres(stock.toDouble(), quantite);
        write.context.insert(kCatalogueDecided,
                             QJsonObject{{"idempotencyKey", patchOptions.idempotencyKey}, {"body", changes}});
        // Kept before it goes: a try cut short after this sends the same.
        ProviderContainer *c = container();
        if (c)
            co_await c->notifier<OfflineQueue>()->keepContext(account, write);
    }
    const QString path = kProduitsPath + QLatin1Char('/') + produitId;
    co_await api->patch(path, changes, patchOptions);
}

QCoro::Task<void> PosEncaissement::apresVente(Vente vente, QList<PendingWrite> stocks, QString account) {
    // The sale is stored: its push to finance does not wait for the customer
    // or the stock, each of which goes on its own connection meanwhile.
    lancerPoussee();
    co_await souvenirClient(vente);
    ProviderContainer *c = container();
    if (c && !stocks.isEmpty()) {
        try {
            co_await c->notifier<OfflineQueue>()->sendNow(account, stocks);
        } catch (...) {
            // Still queued: the next replay sends them.
        }
    }
}

const QString PosEncaissement::kCaisseIntrouvable =
    QStringLiteral("Cette caisse n'existe plus : rien n'a été encaissé ni enregistré, et ses commandes "
                   "ne peuvent plus l'être.");

QCoro::Task<PosEncaissement::Resultat> PosEncaissement::enregistrer(Demande demande) {
    // A sale stored while viewing as its register's owner would reach that
    // owner's ledger, with its stock change, at the owner's next sign-in.
    ViewOnly::ensureMayWrite();
    co_await lireIdsVente();
    Resultat resultat;
    // An order confirmed before keeps the id it was given; the order carries
    // the id of its sale from here until the commit that stores the sale
    // empties it.
    PosSession *session = demande.registre ? demande.registre->session(demande.caisseId) : nullptr;
    PosTicket *ticket = session ? session->ticketParUid(demande.uid) : nullptr;
    QString id = idValide(ticket && ticket->venteId ? *ticket->venteId : demande.commande.venteId);
    if (id.isEmpty())
        id = QString::number(prochainIdVente());
    else
        retenirIdVente(id);
    if (ticket)
        ticket->venteId = id;
    resultat.vente = construireVente(demande.commande, demande.caisseId, demande.serveurNom, demande.mode,
                                     demande.mixte, id);
    // Stored only in a form its reader takes back: a sale past the bounds
    // (a total over 100 milliards FCFA) would make its register's whole
    // list unreadable. The order stays, and the message says why.
    Vente::fromJson(resultat.vente.toJson());
    resultat.stocks = baissesDeStock(resultat.vente, demande.commande.lignes);

    VenteDeCommande commande;
    commande.caisseId = demande.caisseId;
    commande.uid = demande.uid;
    commande.lignes = demande.commande.lignes;
    commande.account = demande.account;
    DeviceRecordList::Batch lot(demande.account);
    ajouterVenteAuLot(lot, resultat.vente);
    if (demande.registre)
        demande.registre->preparerVente(commande, lot);
    for (const PendingWrite &write : resultat.stocks)
        OfflineQueue::addTo(lot, write);
    lot.setValue(kIdsVente, QString::number(g_dernierIdVente));
    lot.setValue(kIdsVenteAppareil, QString::number(g_dernierIdVente));
    bool stored = co_await lot.commit();
    if (!stored) {
        // Not stored: the register is not (or no longer) listed, or the sale
        // is stored already. The list is read as it stands; a device that
        // never stored it gets its default register now, and the batch goes
        // again once. A register is never listed again once deleted, so one
        // listed now was listed when the batch was refused.
        const bool listee = co_await caisseListee(demande.account, demande.caisseId);
        if (!listee)
            throw PosEncaissement::CaisseIntrouvable();
        stored = co_await lot.commit();
    }
    if (!stored) {
        // The order came back with the lines of a sale already stored:
        // nothing is stored, charged or queued again; the order is emptied.
        resultat.dejaVendue = true;
        resultat.stocks.clear();
        DeviceRecordList::Batch vidage(demande.account);
        if (demande.registre)
            demande.registre->preparerVente(commande, vidage);
        co_await vidage.commit();
    }
    if (demande.registre)
        demande.registre->venteEnregistree(commande);
    if (stored) {
        if (ProviderContainer *c = container())
            c->notifier<OfflineQueue>()->adopt(demande.account, resultat.stocks, /*sentAtOnce*/ true);
        ventesModifiees();
    }
    co_return resultat;
}

QCoro::Task<QString> PosEncaissement::telephoneDuRecu(Vente vente) {
    if (!vente.clientTel.isEmpty() || vente.reservationId.isEmpty())
        co_return vente.clientTel;
    ProviderContainer *c = container();
    if (!c)
        co_return QString();
    try {
        const QJsonValue answer = co_await c->notifier<ApiClient>()->get(
            QStringLiteral("/vovad/reservations/") + QString::fromLatin1(QUrl::toPercentEncoding(vente.reservationId)));
        co_return answer.toObject().value("client").toObject().value("telephone").toString();
    } catch (...) {
        co_return QString();
    }
}

bool PosCheckout::ouvrir(const QVariantMap &caisse, const QVariantMap &serveur, const QVariantMap &commande,
                         const QString &cle) {
    if (m_traitement)
        return false; // the sale being stored keeps this sheet until it is
    m_caisseId = caisse.value(QStringLiteral("id")).toString();
    m_serveurNom = serveur.value(QStringLiteral("nom")).toString();
    m_cle = cle;
    m_mode = ModePaiement::especes;
    m_mixte.clear();
    m_traitement = false;
    m_erreur.clear();
    try {
        m_commande = CommandeAEncaisser::fromJson(QJsonObject::fromVariantMap(commande));
    } catch (...) {
        m_commande = {};
        m_erreur = QStringLiteral("Erreur : ") + failureOf(std::current_exception());
    }
    m_pret = m_erreur.isEmpty() && !m_commande.lignes.isEmpty() && !m_caisseId.isEmpty() && !m_cle.isEmpty();
    emit changed();
    return m_pret;
}

QString PosCheckout::remiseTexte() const {
    if (!m_commande.remise)
        return {};
    return QStringLiteral("%1 — %2 — Économie : %3")
        .arg(m_commande.remise->labelCourt(m_commande.totalBrut()),
             labelOf(motifRemiseLabels(), m_commande.remise->motif),
             Formats::money(m_commande.montantRemise()));
}

QVariantList PosCheckout::lignes() const {
    QVariantList out;
    for (const LignePanier &ligne : m_commande.lignes)
        out.append(QVariantMap{{QStringLiteral("quantite"), ligne.quantite},
                               {QStringLiteral("nom"), ligne.produit.nom},
                               {QStringLiteral("montant"), montantCourt(ligne.produit.prix * ligne.quantite)}});
    return out;
}

void PosCheckout::setMode(int mode) {
    if (mode < 0 || mode >= modePaiementNames().size() || m_traitement)
        return;
    m_mode = ModePaiement(mode);
    emit changed();
}

void PosCheckout::setMixte(const QVariantList &parts) {
    if (m_traitement)
        return;
    QList<PaiementLigne> lues;
    for (const QVariant &part : parts) {
        const QVariantMap map = part.toMap();
        const int mode = map.value(QStringLiteral("mode")).toInt();
        const double montant = map.value(QStringLiteral("montant")).toDouble();
        if (mode >= 0 && mode < modePaiementNames().size() && montant > 0)
            lues.append({ModePaiement(mode), montant});
    }
    m_mixte = lues;
    emit changed();
}

void PosCheckout::effacerMixte() {
    if (m_traitement)
        return;
    m_mixte.clear();
    emit changed();
}

QVariantList PosCheckout::mixte() const {
    QVariantList out;
    for (const PaiementLigne &part : m_mixte)
        out.append(QVariantMap{{QStringLiteral("mode"), modeLabel(part.mode)},
                               {QStringLiteral("montant"), montantCourt(part.montant)}});
    return out;
}

void PosCheckout::confirmer() {
    confirmation();
}

QCoro::Task<void> PosCheckout::confirmation() {
    if (!m_pret || m_traitement)
        co_return;
    if (ViewOnly::active()) {
        // Refused before anything is stored; the order stays as it is.
        m_erreur = ViewOnly::message() + QStringLiteral(". La vente n'est pas enregistrée.");
        emit changed();
        emit echec(m_erreur);
        co_return;
    }
    if (!PosEncaissement::verrouiller(m_cle)) {
        m_erreur = QStringLiteral("Cette commande est déjà en cours d'encaissement.");
        emit changed();
        co_return;
    }
    m_traitement = true;
    m_erreur.clear();
    emit changed();
    const QPointer<PosCheckout> self(this);
    // Everything the sale needs is taken now: it is stored, and its order
    // emptied, even if the sheet and its screen close meanwhile.
    const QString cle = m_cle;
    bool estUid = false;
    PosEncaissement::Demande demande;
    demande.commande = m_commande;
    demande.caisseId = m_caisseId;
    demande.serveurNom = m_serveurNom;
    demande.mode = m_mode;
    demande.mixte = m_mixte;
    demande.uid = cle.toULongLong(&estUid);
    demande.registre = m_registre ? m_registre.data() : PosSessions::instance();
    demande.account = Preferences::instance().account();
    if (!estUid)
        demande.uid = 0;
    QString failure;
    bool refusee = false;
    PosEncaissement::Resultat resultat;
    try {
        resultat = co_await PosEncaissement::enregistrer(demande);
    } catch (const PosEncaissement::CaisseIntrouvable &) {
        refusee = true;
    } catch (...) {
        failure = failureOf(std::current_exception());
    }
    PosEncaissement::liberer(cle);
    if (refusee || !failure.isEmpty()) {
        if (!self)
            co_return;
        m_traitement = false;
        m_erreur = refusee ? PosEncaissement::kCaisseIntrouvable
                           : QStringLiteral("Erreur : la vente n'a pas pu être enregistrée sur l'appareil "
                                            "(%1). La commande est conservée.")
                                 .arg(failure);
        emit changed();
        emit echec(m_erreur);
        co_return;
    }
    if (resultat.dejaVendue) {
        if (!self)
            co_return;
        m_pret = false;
        m_traitement = false;
        m_erreur =
            QStringLiteral("Cette commande a déjà été encaissée : elle n'est pas encaissée une seconde "
                           "fois et ses articles sont retirés.");
        emit changed();
        emit echec(m_erreur);
        co_return;
    }
    const Vente vente = resultat.vente;
    if (self) {
        m_pret = false;
        m_traitement = false;
        emit changed();
        emit encaisse(vente.toJson().toVariantMap(), cle);
    }
    co_await PosEncaissement::apresVente(vente, resultat.stocks, demande.account);
    if (self)
        emit apresVenteTermine(vente.caisseId);
}

void PosCheckout::chercherTelephone(const QVariantMap &vente) {
    trouverTelephone(vente);
}

QCoro::Task<void> PosCheckout::trouverTelephone(QVariantMap map) {
    const QPointer<PosCheckout> self(this);
    QString telephone;
    try {
        telephone = co_await PosEncaissement::telephoneDuRecu(venteOf(map));
    } catch (...) {
        // An unreadable sale: the dialog opens with an empty number.
    }
    if (self)
        emit telephoneTrouve(map, telephone);
}

PaiementMixteModel::PaiementMixteModel(QObject *parent) : QObject(parent) {
    m_montants = QList<qint64>(modePaiementNames().size(), 0);
    m_erreurs = QStringList(modePaiementNames().size(), QString());
}

void PaiementMixteModel::setTotal(double total) {
    m_total = total;
    emit changed();
}

double PaiementMixteModel::saisi() const {
    qint64 sum = 0;
    for (qint64 montant : m_montants)
        sum += montant;
    return double(sum);
}

void PaiementMixteModel::saisir(int mode, const QString &text) {
    if (mode < 0 || mode >= m_montants.size())
        return;
    // Each part is at most what a record holds, so the sum of the parts
    // stays exact.
    const NombreSaisi lu = lireNombreSaisi(text, PosLimites::kMontantMax);
    m_montants[mode] = lu.valeur.value_or(0);
    m_erreurs[mode] = lu.erreur;
    emit changed();
}

bool PaiementMixteModel::valide() const {
    const bool toutLu =
        std::all_of(m_erreurs.begin(), m_erreurs.end(), [](const QString &e) { return e.isEmpty(); });
    return toutLu && PaiementMixte::valide(m_total, qint64(saisi()));
}

void PaiementMixteModel::vider() {
    m_montants.fill(0);
    m_erreurs.fill(QString());
    emit changed();
}

QVariantList PaiementMixteModel::parts() const {
    QVariantList out;
    if (!valide())
        return out;
    for (const PaiementLigne &part : PaiementMixte::parts(m_montants))
        out.append(QVariantMap{{QStringLiteral("mode"), int(part.mode)}, {QStringLiteral("montant"), part.montant}});
    return out;
}

void RecuWhatsApp::envoyer(const QVariantMap &vente, const QString &telephone) {
    if (m_envoi)
        return;
    try {
        envoyerVente(venteOf(vente), telephone);
    } catch (...) {
        emit echec(QStringLiteral("Erreur : ") + failureOf(std::current_exception()));
    }
}

QCoro::Task<void> RecuWhatsApp::envoyerVente(Vente vente, QString telephone) {
    if (m_envoi)
        co_return;
    m_envoi = true;
    emit changed();
    const QPointer<RecuWhatsApp> self(this);
    QString failure;
    try {
        const QString texte = texteRecuWhatsApp(vente);
        // Built off the UI thread: the first document of a run also loads its faces.
        const QByteArray pdf = co_await DocumentWorker::build(PosRecuGenerator::job(vente));
        // Marked only once an application really took the receipt.
        if (co_await UrlOpener::open(whatsAppUrl(telephone, texte)))
            co_await marquerRecuEnvoye(vente.caisseId, vente.id);
        else
            failure = kWhatsAppUnavailable;
        const QString path = DocumentFolder::instance().write(PosRecuGenerator::nomFichier(vente), pdf);
        if (self)
            emit partager(path);
    } catch (...) {
        failure = QStringLiteral("Erreur : ") + failureOf(std::current_exception());
    }
    if (!self)
        co_return;
    m_envoi = false;
    emit changed();
    if (!failure.isEmpty())
        emit echec(failure);
}

void PosTicketsModel::setVente(const QVariantMap &vente) {
    m_vente = vente;
    try {
        m_unites = PosTickets::unites(venteOf(vente));
    } catch (...) {
        m_unites.clear();
    }
    emit changed();
}

QVariantList PosTicketsModel::unites() const {
    QVariantList out;
    for (int i = 0; i < m_unites.size(); ++i)
        out.append(QVariantMap{{QStringLiteral("numero"), i + 1},
                               {QStringLiteral("nom"), m_unites[i].nom},
                               {QStringLiteral("code"), m_unites[i].code}});
    return out;
}

void PosTicketsModel::partagerWhatsApp() {
    openWhatsApp(whatsAppUrl(QString(), PosTickets::texteWhatsApp(m_unites)));
}
