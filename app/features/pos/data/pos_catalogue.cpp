#include "pos_catalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <QCoro/QCoroSignal>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/edition/avis_par_tour.h"
#include "core/session/session_stamp.h"
#include "core/shell.h"
#include "core/storage/preferences.h"

namespace {
const QString kPath = QStringLiteral("/vovad/pos/produits");
const QString kDefaultId = QStringLiteral("default");
const QString kCachePrefix = QStringLiteral("pos_produits_");
const QString kMigratedPrefix = QStringLiteral("pos_migrated_");
const QString kLocalPrefix = QStringLiteral("pos_produits_locaux_");
const QString kAttentePrefix = QStringLiteral("pos_attente_produits_");
const QString kOldCatalogueKey = QStringLiteral("pos_produits");
// Kept with the account: the cache may hold products made on this device
// that the back end has not taken yet, and the flags say what was sent.
const bool kCacheDeclared = KeyLifetimes::declarePrefix(
    kCachePrefix, KeyLifetime::Account, "a register's catalogue, with products only this device may hold");
const bool kMigratedDeclared = KeyLifetimes::declarePrefix(
    kMigratedPrefix, KeyLifetime::Account, "the register's local products went to the back end once");
const bool kLocalDeclared = KeyLifetimes::declarePrefix(
    kLocalPrefix, KeyLifetime::Account, "an older version's mark: the cache holds products made here");
const bool kAttenteDeclared = KeyLifetimes::declarePrefix(
    kAttentePrefix, KeyLifetime::Account, "products saved on this device that the back end has not taken");
const bool kOldCatalogueDeclared = KeyLifetimes::declare(
    kOldCatalogueKey, KeyLifetime::Account, "an older version's catalogue, sent once to the back end");

QString cacheKey(const QString &caisseId) {
    return kCachePrefix + caisseId;
}
QString migratedKey(const QString &caisseId) {
    return kMigratedPrefix + caisseId;
}
// Set by an older version while products saved on the device waited in
// the cache itself; read, never written.
QString localKey(const QString &caisseId) {
    return kLocalPrefix + caisseId;
}
// The products saved on the device that the back end has not taken yet.
QString attenteKey(const QString &caisseId) {
    return kAttentePrefix + caisseId;
}

// The back end takes at most this many products in one import, in a body of
// at most 1 MiB: a batch stays below both, with room for the envelope.
constexpr int kLotMax = 500;
constexpr qsizetype kLotOctetsMax = 768 * 1024;

QList<Produit> produitsOf(const QJsonArray &items) {
    QList<Produit> produits;
    for (const QJsonValue &item : items)
        if (item.isObject())
            produits.append(Produit::fromJson(item.toObject()));
    return produits;
}

QJsonArray arrayOf(const QList<Produit> &produits) {
    QJsonArray items;
    for (const Produit &produit : produits)
        items.append(produit.toJson());
    return items;
}

QString textOf(const QList<Produit> &produits) {
    return QString::fromUtf8(QJsonDocument(arrayOf(produits)).toJson(QJsonDocument::Compact));
}

QList<Produit> produitsOfText(const QString &text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw FormatError(QStringLiteral("Catalogue de la caisse illisible"));
    QList<Produit> produits;
    for (const QJsonValue &item : doc.array()) {
        if (!item.isObject())
            throw FormatError(QStringLiteral("Catalogue de la caisse illisible"));
        produits.append(Produit::fromJson(item.toObject()));
    }
    return produits;
}

QCoro::Task<QList<Produit>> loadAttente(QString caisseId) {
    const std::optional<QString> text = co_await Preferences::instance().getString(attenteKey(caisseId));
    co_return text ? produitsOfText(*text) : QList<Produit>();
}

// `produits`, then those of `ajout` whose id they do not have.
QList<Produit> avecCeuxDe(QList<Produit> produits, const QList<Produit> &ajout) {
    QSet<QString> ids;
    for (const Produit &p : produits)
        ids.insert(p.id);
    for (const Produit &p : ajout)
        if (!ids.contains(p.id))
            produits.append(p);
    return produits;
}

// The last list received (or, before the back end took the register over,
// the device's own), without the products waiting to be sent.
QCoro::Task<QList<Produit>> loadCache(QString caisseId) {
    std::optional<QString> text = co_await Preferences::instance().getString(cacheKey(caisseId));
    if (!text && caisseId == kDefaultId)
        text = co_await Preferences::instance().getString(kOldCatalogueKey);
    if (!text)
        co_return caisseId == kDefaultId ? defaultProduits() : QList<Produit>();
    co_return produitsOfText(*text);
}

// What the device holds: the cache and the products waiting to be sent.
QCoro::Task<QList<Produit>> loadProduitsLocal(QString caisseId) {
    const QList<Produit> cache = co_await loadCache(caisseId);
    const QList<Produit> attente = co_await loadAttente(caisseId);
    co_return avecCeuxDe(cache, attente);
}

QueryParams caisseQuery(const QString &caisseId) {
    return {{QStringLiteral("caisseId"), caisseId}};
}

QJsonObject importBody(const QString &caisseId, const QList<Produit> &produits) {
    return {{"caisseId", caisseId}, {"produits", arrayOf(produits)}};
}

// One import per register at a time: a second load waits for the first
// (two registers' loads may end in one pass of the event loop).
class ImportGate : public AvisParTour {
    Q_OBJECT
  public:
    static ImportGate &instance() {
        static ImportGate gate;
        return gate;
    }
    QSet<QString> running;
};

QCoro::Task<void> enterGate(QString caisseId) {
    ImportGate &gate = ImportGate::instance();
    while (gate.running.contains(caisseId))
        co_await qCoro(&gate, &AvisParTour::avance);
    gate.running.insert(caisseId);
}

void leaveGate(const QString &caisseId) {
    ImportGate::instance().running.remove(caisseId);
    ImportGate::instance().annoncer();
}

QCoro::Task<std::optional<QList<Produit>>> fetch(QString caisseId) {
    try {
        ApiClient api;
        const QJsonValue answer = co_await api.get(kPath, caisseQuery(caisseId));
        if (!answer.isArray())
            co_return std::nullopt;
        co_return produitsOf(answer.toArray());
    } catch (const SessionEndedError &) {
        throw; // another session's now: not a back end out of reach
    } catch (...) {
        co_return std::nullopt;
    }
}

// What the device may hold that the back end has not, and the marks that
// say so.
struct Candidats {
    QList<Produit> produits;
    bool migrated = false;
    bool ancienneMarque = false;
    bool attente = false;
};

// Before the register was taken over, its whole local list; after, the
// products saved here since (and, from an older version that kept them in
// the cache, the cache).
QCoro::Task<Candidats> candidats(QString caisseId) {
    Preferences &prefs = Preferences::instance();
    Candidats out;
    out.migrated = (co_await prefs.getBool(migratedKey(caisseId))).value_or(false);
    out.ancienneMarque = (co_await prefs.getBool(localKey(caisseId))).value_or(false);
    const QList<Produit> attente = co_await loadAttente(caisseId);
    out.attente = !attente.isEmpty();
    if (out.migrated && !out.ancienneMarque) {
        out.produits = attente;
        co_return out;
    }
    const QList<Produit> cache = co_await loadCache(caisseId);
    out.produits = avecCeuxDe(cache, attente);
    co_return out;
}

// The candidates the back end does not have, by id or by name (an import
// skips a name the register has anyway): only what changed is sent.
QList<Produit> absentsDe(const QList<Produit> &candidats, const QList<Produit> &distants) {
    QSet<QString> ids;
    QSet<QString> noms;
    for (const Produit &p : distants) {
        ids.insert(p.id);
        noms.insert(cleNomProduit(p.nom));
    }
    QList<Produit> absents;
    for (const Produit &p : candidats)
        if (!ids.contains(p.id) && !noms.contains(cleNomProduit(p.nom)))
            absents.append(p);
    return absents;
}

// Batches the back end takes: at most kLotMax products, kLotOctetsMax bytes.
QList<QList<Produit>> lots(const QList<Produit> &produits) {
    QList<QList<Produit>> out;
    qsizetype octets = 0;
    for (const Produit &p : produits) {
        const qsizetype taille = QJsonDocument(p.toJson()).toJson(QJsonDocument::Compact).size() + 1;
        if (out.isEmpty() || out.last().size() >= kLotMax || octets + taille > kLotOctetsMax) {
            out.append(QList<Produit>());
            octets = 0;
        }
        out.last().append(p);
        octets += taille;
    }
    return out;
}

// The back end answered no to the import itself (a product it does not
// take, a role that may not import), as opposed to not answering or failing
// on its side: sending again will not change the answer.
std::optional<int> refus(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        if (e.statusCode >= 400 && e.statusCode < 500 && e.statusCode != 401 && e.statusCode != 408 &&
            e.statusCode != 429)
            return e.statusCode;
    } catch (...) {
    }
    return std::nullopt;
}

struct Envoi {
    bool injoignable = false;
    int envoyes = 0;
    QList<Produit> refuses;
    QString raison;
};

// Sends the products batch by batch. A batch refused for its content is
// split until the products refused are alone: the others still go.
QCoro::Task<Envoi> envoyer(QString caisseId, QList<Produit> produits) {
    Envoi envoi;
    QList<QList<Produit>> file = lots(produits);
    ApiClient api;
    while (!file.isEmpty()) {
        const QList<Produit> lot = file.takeFirst();
        std::exception_ptr failure;
        try {
            co_await api.post(kPath + QStringLiteral("/bulk-import"), importBody(caisseId, lot));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            envoi.envoyes += int(lot.size());
            continue;
        }
        const std::optional<int> status = refus(failure);
        if (!status) {
            envoi.injoignable = true;
            co_return envoi;
        }
        if (*status == 400 && lot.size() > 1) {
            file.prepend(lot.mid(lot.size() / 2));
            file.prepend(lot.first(lot.size() / 2));
            continue;
        }
        envoi.refuses += lot;
        envoi.raison = failureText(failure);
        // Refused whatever it holds (a role that may not import): the rest too.
        if (*status != 400) {
            for (const QList<Produit> &reste : std::as_const(file))
                envoi.refuses += reste;
            file.clear();
        }
    }
    co_return envoi;
}

// Said once a run for each register and reason: the refusal comes back at
// every read of the catalogue.
void direRefus(const QString &caisseId, const Envoi &envoi) {
    static QSet<QString> dits;
    const QString cle = caisseId + u'\n' + envoi.raison;
    if (dits.contains(cle))
        return;
    dits.insert(cle);
    if (Shell *shell = Shell::instance())
        shell->showSnack(QStringLiteral("%1 produit(s) de cet appareil refusé(s) par le serveur : %2. "
                                        "Ils restent sur cet appareil.")
                             .arg(envoi.refuses.size())
                             .arg(envoi.raison),
                         6000, true);
}

// Each mark written only when it changes: a register reads its catalogue
// again after every sale. Written in the space of the account that read
// the list, and only while its session runs: registers of two accounts may
// share an id ("default").
QCoro::Task<void> garder(SessionStamp stamp, QString caisseId, Candidats avant, QList<Produit> distants,
                         QList<Produit> attente) {
    Preferences &prefs = Preferences::instance();
    const QString account = stamp.account();
    // The products still waiting first: a kill before the cache is written
    // loses none of them.
    stamp.ensureCurrent();
    if (!attente.isEmpty())
        co_await prefs.setValueFor(account, attenteKey(caisseId), textOf(attente));
    else if (avant.attente)
        co_await prefs.removeFor(account, attenteKey(caisseId));
    stamp.ensureCurrent();
    co_await prefs.setValueFor(account, cacheKey(caisseId), textOf(distants));
    stamp.ensureCurrent();
    if (!avant.migrated)
        co_await prefs.setValueFor(account, migratedKey(caisseId), true);
    if (avant.ancienneMarque)
        co_await prefs.removeFor(account, localKey(caisseId));
}

// The back end's list, with what the device sent it first; nothing when the
// back end cannot be reached, and the device's own list stands in. Every
// step is the session's that began it (SessionEndedError once it ended).
QCoro::Task<std::optional<QList<Produit>>> synchroniser(SessionStamp stamp, QString caisseId) {
    const Candidats aEnvoyer = co_await candidats(caisseId);
    stamp.ensureCurrent();
    std::optional<QList<Produit>> distants = co_await fetch(caisseId);
    if (!distants)
        co_return std::nullopt;
    const QList<Produit> absents = absentsDe(aEnvoyer.produits, *distants);
    Envoi envoi;
    if (!absents.isEmpty()) {
        envoi = co_await envoyer(caisseId, absents);
        if (envoi.injoignable)
            co_return std::nullopt;
        if (envoi.envoyes > 0) {
            distants = co_await fetch(caisseId);
            if (!distants)
                co_return std::nullopt;
        }
    }
    co_await garder(stamp, caisseId, aEnvoyer, *distants, envoi.refuses);
    if (!envoi.refuses.isEmpty())
        direRefus(caisseId, envoi);
    co_return avecCeuxDe(*distants, envoi.refuses);
}

QJsonObject nullsForEmpty(QJsonObject changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it)
        if (it.value().isString() && it.value().toString().isEmpty())
            it.value() = QJsonValue(QJsonValue::Null);
    return changes;
}

QJsonObject creationBody(const QString &caisseId, const Produit &produit) {
    QJsonObject body{{"caisseId", caisseId},
                     {"nom", produit.nom},
                     {"categorie", labelOf(categorieNames(), produit.categorie)},
                     {"prix", produit.prix}};
    if (produit.stock)
        body.insert("stock", *produit.stock);
    if (produit.hasImage())
        body.insert("imageUrl", produit.imageUrl);
    return body;
}

Produit produitOfAnswer(const QJsonValue &answer) {
    if (!answer.isObject())
        throw FormatError(QStringLiteral("Réponse inattendue : le produit manque"));
    return Produit::fromJson(answer.toObject());
}
} // namespace

QString cleNomProduit(const QString &nom) {
    QString cle = nom.trimmed();
    for (QChar &c : cle)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return cle;
}

QList<Produit> defaultProduits() {
    return {{QStringLiteral("p1"), QStringLiteral("Ticket VIP"), CategorieProduit::ticket, 5000, 100, {}},
            {QStringLiteral("p2"), QStringLiteral("Ticket Standard"), CategorieProduit::ticket, 2000, 200, {}},
            {QStringLiteral("p3"), QStringLiteral("Bière Castel"), CategorieProduit::boisson, 1000, 50, {}},
            {QStringLiteral("p4"), QStringLiteral("Eau minérale"), CategorieProduit::boisson, 500, 100, {}}};
}

QCoro::Task<QList<Produit>> loadProduitsCaisse(QString caisseId) {
    const SessionStamp stamp = SessionStamp::now();
    co_await enterGate(caisseId);
    std::optional<QList<Produit>> fetched;
    try {
        stamp.ensureCurrent();
        fetched = co_await synchroniser(stamp, caisseId);
    } catch (...) {
        leaveGate(caisseId);
        throw;
    }
    leaveGate(caisseId);
    if (fetched)
        co_return *fetched;
    const QList<Produit> local = co_await loadProduitsLocal(caisseId);
    stamp.ensureCurrent();
    co_return local;
}

QCoro::Task<void> saveProduitsCaisse(QList<Produit> produits) {
    Preferences &prefs = Preferences::instance();
    const bool migrated = (co_await prefs.getBool(migratedKey(kDefaultId))).value_or(false);
    if (migrated) {
        // The products the back end's last list did not have wait to be
        // sent; the next load sends them alone.
        const QList<Produit> cache = co_await loadCache(kDefaultId);
        const QList<Produit> attente = co_await loadAttente(kDefaultId);
        QSet<QString> enAttente;
        for (const Produit &p : attente)
            enAttente.insert(p.id);
        QSet<QString> connus;
        for (const Produit &p : cache)
            if (!enAttente.contains(p.id))
                connus.insert(p.id);
        QList<Produit> nouveaux;
        for (const Produit &p : produits)
            if (!connus.contains(p.id))
                nouveaux.append(p);
        co_await prefs.setString(attenteKey(kDefaultId), textOf(nouveaux));
    }
    co_await prefs.setString(cacheKey(kDefaultId), textOf(produits));
}

QCoro::Task<Produit> createProduitBackend(QString caisseId, Produit produit, QString idempotencyKey,
                                          QString compte) {
    ApiClient api;
    RequestOptions options;
    options.idempotencyKey = idempotencyKey;
    if (!compte.isEmpty())
        options.account = compte;
    const QJsonValue answer = co_await api.post(kPath, creationBody(caisseId, produit), options);
    co_return produitOfAnswer(answer);
}

QCoro::Task<Produit> updateProduitBackend(QString produitId, QJsonObject changes, QString compte) {
    ApiClient api;
    RequestOptions options;
    if (!compte.isEmpty())
        options.account = compte;
    const QJsonValue answer =
        co_await api.patch(kPath + QLatin1Char('/') + produitId, nullsForEmpty(changes), options);
    co_return produitOfAnswer(answer);
}

QCoro::Task<void> deleteProduitBackend(QString produitId) {
    ApiClient api;
    co_await api.del(kPath + QLatin1Char('/') + produitId);
}

QCoro::Task<Produit> reapprovisionnerProduitBackend(QString produitId, int quantite) {
    QJsonObject body;
    body.insert(QStringLiteral("ajoutStock"), quantite);
    ApiClient api;
    const QJsonValue answer = co_await api.patch(kPath + QLatin1Char('/') + produitId, body);
    co_return produitOfAnswer(answer);
}

const ProviderDef produitsCaisseProvider(QStringLiteral("produitsCaisseProvider"),
                                         [](ProviderRef &ref) -> QCoro::Task<QVariant> {
                                             const QList<Produit> produits =
                                                 co_await loadProduitsCaisse(ref.arg().toString());
                                             QVariantList rows;
                                             rows.reserve(produits.size());
                                             for (const Produit &produit : produits)
                                                 rows.append(produit.toJson().toVariantMap());
                                             co_return rows;
                                         });

QList<Produit> produitsOfValue(const QVariant &value) {
    QList<Produit> produits;
    for (const QVariant &row : value.toList())
        produits.append(Produit::fromJson(QJsonObject::fromVariantMap(row.toMap())));
    return produits;
}

#include "pos_catalogue.moc"
