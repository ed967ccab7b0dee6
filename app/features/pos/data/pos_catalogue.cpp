#include "pos_catalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <QCoro/QCoroSignal>

#include "core/api/api_client.h"
#include "core/storage/preferences.h"

namespace {
const QString kPath = QStringLiteral("/vovad/pos/produits");
const QString kDefaultId = QStringLiteral("default");
const QString kCachePrefix = QStringLiteral("pos_produits_");
const QString kMigratedPrefix = QStringLiteral("pos_migrated_");
const QString kLocalPrefix = QStringLiteral("pos_produits_locaux_");
const QString kOldCatalogueKey = QStringLiteral("pos_produits");
// Kept with the account: the cache may hold products made on this device
// that the back end has not taken yet, and the flags say what was sent.
const bool kCacheDeclared = KeyLifetimes::declarePrefix(
    kCachePrefix, KeyLifetime::Account, "a register's catalogue, with products only this device may hold");
const bool kMigratedDeclared = KeyLifetimes::declarePrefix(
    kMigratedPrefix, KeyLifetime::Account, "the register's local products went to the back end once");
const bool kLocalDeclared = KeyLifetimes::declarePrefix(
    kLocalPrefix, KeyLifetime::Account, "products saved on this device still wait to be sent");
const bool kOldCatalogueDeclared = KeyLifetimes::declare(
    kOldCatalogueKey, KeyLifetime::Account, "an older version's catalogue, sent once to the back end");

QString cacheKey(const QString &caisseId) {
    return kCachePrefix + caisseId;
}
QString migratedKey(const QString &caisseId) {
    return kMigratedPrefix + caisseId;
}
// Set while products saved on the device wait to be sent.
QString localKey(const QString &caisseId) {
    return kLocalPrefix + caisseId;
}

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

QCoro::Task<QList<Produit>> loadProduitsLocal(QString caisseId) {
    std::optional<QString> text = co_await Preferences::instance().getString(cacheKey(caisseId));
    if (!text && caisseId == kDefaultId)
        text = co_await Preferences::instance().getString(kOldCatalogueKey);
    if (!text)
        co_return caisseId == kDefaultId ? defaultProduits() : QList<Produit>();
    co_return produitsOfText(*text);
}

QueryParams caisseQuery(const QString &caisseId) {
    return {{QStringLiteral("caisseId"), caisseId}};
}

QJsonObject importBody(const QString &caisseId, const QList<Produit> &produits) {
    return {{"caisseId", caisseId}, {"produits", arrayOf(produits)}};
}

// One import per register at a time: a second load waits for the first.
class ImportGate : public QObject {
    Q_OBJECT
  public:
    static ImportGate &instance() {
        static ImportGate gate;
        return gate;
    }
    QSet<QString> running;
  signals:
    void finished(const QString &caisseId);
};

QCoro::Task<void> enterGate(QString caisseId) {
    ImportGate &gate = ImportGate::instance();
    while (gate.running.contains(caisseId))
        co_await qCoro(&gate, &ImportGate::finished);
    gate.running.insert(caisseId);
}

void leaveGate(const QString &caisseId) {
    ImportGate::instance().running.remove(caisseId);
    emit ImportGate::instance().finished(caisseId);
}

// Sends what only the device knows; false when the back end did not take it.
QCoro::Task<bool> sendLocalProducts(QString caisseId) {
    Preferences &prefs = Preferences::instance();
    const bool migrated = (co_await prefs.getBool(migratedKey(caisseId))).value_or(false);
    const bool local = (co_await prefs.getBool(localKey(caisseId))).value_or(false);
    if (migrated && !local)
        co_return true;
    const QList<Produit> produits = co_await loadProduitsLocal(caisseId);
    if (produits.isEmpty())
        co_return true;
    ApiClient api;
    try {
        co_await api.post(kPath + QStringLiteral("/bulk-import"), importBody(caisseId, produits));
    } catch (...) {
        co_return false;
    }
    co_await prefs.remove(localKey(caisseId));
    co_return true;
}

QCoro::Task<std::optional<QList<Produit>>> fetchAndCache(QString caisseId) {
    try {
        ApiClient api;
        const QJsonValue answer = co_await api.get(kPath, caisseQuery(caisseId));
        if (!answer.isArray())
            co_return std::nullopt;
        const QList<Produit> produits = produitsOf(answer.toArray());
        co_await Preferences::instance().setString(cacheKey(caisseId), textOf(produits));
        co_await Preferences::instance().setBool(migratedKey(caisseId), true);
        co_return produits;
    } catch (...) {
        co_return std::nullopt;
    }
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

QList<Produit> defaultProduits() {
    return {{QStringLiteral("p1"), QStringLiteral("Ticket VIP"), CategorieProduit::ticket, 5000, 100, {}},
            {QStringLiteral("p2"), QStringLiteral("Ticket Standard"), CategorieProduit::ticket, 2000, 200, {}},
            {QStringLiteral("p3"), QStringLiteral("Bière Castel"), CategorieProduit::boisson, 1000, 50, {}},
            {QStringLiteral("p4"), QStringLiteral("Eau minérale"), CategorieProduit::boisson, 500, 100, {}}};
}

QCoro::Task<QList<Produit>> loadProduitsCaisse(QString caisseId) {
    co_await enterGate(caisseId);
    bool sent = false;
    std::optional<QList<Produit>> fetched;
    try {
        sent = co_await sendLocalProducts(caisseId);
        if (sent)
            fetched = co_await fetchAndCache(caisseId);
    } catch (...) {
        leaveGate(caisseId);
        throw;
    }
    leaveGate(caisseId);
    if (fetched)
        co_return *fetched;
    co_return co_await loadProduitsLocal(caisseId);
}

QCoro::Task<void> saveProduitsCaisse(QList<Produit> produits) {
    co_await Preferences::instance().setString(cacheKey(kDefaultId), textOf(produits));
    // Kept until the back end has them: the next load sends them first.
    co_await Preferences::instance().setBool(localKey(kDefaultId), true);
}

QCoro::Task<Produit> createProduitBackend(QString caisseId, Produit produit) {
    ApiClient api;
    const QJsonValue answer = co_await api.post(kPath, creationBody(caisseId, produit));
    co_return produitOfAnswer(answer);
}

QCoro::Task<Produit> updateProduitBackend(QString produitId, QJsonObject changes) {
    ApiClient api;
    const QJsonValue answer = co_await api.patch(kPath + QLatin1Char('/') + produitId, nullsForEmpty(changes));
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
