#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <any>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"

class ApiClient;

// What a courier's details change with a delivery step; each value is sent
// only when given.
struct APP_EXPORT LivraisonDetails {
    LivraisonDetails() = default; // not an aggregate: passed inside co_await
    std::optional<QString> livreurNom;
    std::optional<QString> livreurTel;
    std::optional<QString> livreurPhoto; // an image address
    std::optional<QString> livreurPlaque;
    std::optional<QString> livreurMoto;
    std::optional<int> tempsPreparationMin;
};

// What a new menu product carries; optional members are left out of the
// body when absent ("stock" is always sent, null when not counted).
struct APP_EXPORT NouveauProduitMenu {
    NouveauProduitMenu() = default;
    QString espaceId;
    QString nom;
    double prix = 0;
    std::optional<QString> description;
    QString categorie;
    QStringList images;
    bool disponible = true;
    std::optional<QJsonArray> options;
    QString typeArticle;
    int caution = 0;
    std::optional<int> stock;
};

// The one client of the digital menu's back-end calls ("/vovad/menu"), on
// the shared ApiClient. It keeps nothing and retries nothing: the token
// renewal is ApiClient's, and an order desk must never show a cached queue.
//
// Answers: a list read must be a JSON list of objects, an object read a JSON
// object (else FormatError). A change the back end made and answered with
// an empty body is still a success (an empty map): reporting it as a failure
// would invite the user to send the same change a second time.
class APP_EXPORT MenuApi : public QObject {
    Q_OBJECT
  public:
    // As the container's state holder: on its shared ApiClient.
    explicit MenuApi(ProviderContainer *container);
    explicit MenuApi(ApiClient *api, QObject *parent = nullptr);

    // The container's one client, made on first use.
    static MenuApi *of(ProviderContainer *container);

    // Orders
    // Read and checked on a pool thread: a space's list can hold hundreds of orders.
    QCoro::Task<QVariantList> commandes(std::optional<QString> espaceId = std::nullopt,
                                        std::optional<QString> statut = std::nullopt);
    // The same read of a space's orders, the records then turned by `read`
    // into what a screen shows, on the same pool thread.
    using LectureCommandes = std::function<std::any(const QVariantList &)>;
    QCoro::Task<std::any> commandesLues(std::optional<QString> espaceId, LectureCommandes read);
    // Each call is one change, sent with an Idempotency-Key of its own.
    QCoro::Task<void> setCommandeStatut(QString commandeId, QString statut);
    QCoro::Task<void> payerCommande(QString commandeId);
    // The updated order.
    QCoro::Task<QVariantMap> setLivraison(QString commandeId, QString statut,
                                          LivraisonDetails details = LivraisonDetails());
    QCoro::Task<QVariantMap> setLocation(QString commandeId, QString statut);

    // Tables
    QCoro::Task<QVariantMap> scan(QString tableToken);
    QCoro::Task<QVariantMap> cloturerTable(QString tableId);
    QCoro::Task<QVariantList> tables(QString espaceId);
    // Tables are generated through CreationsEnSuspens (POST /vovad/menu/tables
    // {espaceId, count}), so that one asked again after a lost answer is made once.
    QCoro::Task<void> deleteTable(QString tableId);

    // Products
    QCoro::Task<QVariantList> produits(QString espaceId);
    // A product is made through CreationsEnSuspens (POST /vovad/menu/produits
    // with produitBody), so that one asked again after a lost answer is made once.
    QCoro::Task<QVariantMap> updateProduit(QString produitId, QJsonObject fields);
    QCoro::Task<void> deleteProduit(QString produitId);

    // Promo codes (the whole organisation's)
    QCoro::Task<QVariantList> promos();
    // A code is made through CreationsEnSuspens (POST /vovad/menu/promos).
    QCoro::Task<void> togglePromo(QString promoId, bool actif);
    QCoro::Task<void> deletePromo(QString promoId);

    // A space's settings
    QCoro::Task<QVariantMap> fideliteConfig(QString espaceId);
    QCoro::Task<QVariantMap> setFideliteConfig(QString espaceId, bool active, int seuil, int recompensePct,
                                               bool parrainageActive, int parrainageBonusPct);
    QCoro::Task<QVariantMap> retraitConfig(QString espaceId);
    // `zones`: [{nom, frais}], `whatsapps`: [{nom, tel}].
    QCoro::Task<QVariantMap> setRetraitConfig(QString espaceId, bool surPlaceActive, bool emporterActive,
                                              bool livraisonActive, int fraisLivraison, QJsonArray zones,
                                              QJsonArray whatsapps);
    QCoro::Task<QVariantMap> vitrineConfig(QString espaceId);
    QCoro::Task<void> setVitrineConfig(QString espaceId, QString videoUrl);

    // Figures
    QCoro::Task<QVariantMap> avis(QString espaceId);
    QCoro::Task<QVariantMap> analytics(QString espaceId, int days);
    QCoro::Task<QVariantMap> statsJournee(QString espaceId);
    QCoro::Task<QVariantMap> menuLien(QString espaceId);

    // The shape checks, public so they can be tested alone.
    static QVariantList listOf(const QJsonValue &answer);
    // The answer to a change: an empty one is a change made.
    static QVariantMap objectOf(const QJsonValue &answer);
    // The answer to a read: an object, never empty.
    static QVariantMap readObjectOf(const QJsonValue &answer);
    // The body of setLivraison, keys in the order the back end documents.
    static QJsonObject livraisonBody(const QString &statut, const LivraisonDetails &details);
    static QJsonObject produitBody(const NouveauProduitMenu &produit);

  private:
    ApiClient *m_api;
};

// The kept provider of the one MenuApi (its value: the client as a QObject).
APP_EXPORT extern const ProviderDef menuApiProvider;
// Keyed by space id unless said.
APP_EXPORT extern const ProviderDef menuCommandesProvider;
// No key, released: the organisation's pending orders of every space (the
// dashboard's "À traiter" card).
APP_EXPORT extern const ProviderDef menuCommandesEnAttenteProvider;
APP_EXPORT extern const ProviderDef menuStatsJourProvider;
APP_EXPORT extern const ProviderDef menuTablesProvider;
APP_EXPORT extern const ProviderDef menuProduitsProvider;
// No key, released.
APP_EXPORT extern const ProviderDef menuPromosProvider;
APP_EXPORT extern const ProviderDef menuRetraitConfigProvider;
APP_EXPORT extern const ProviderDef menuAvisProvider;
APP_EXPORT extern const ProviderDef menuLienProvider;
// Released; keyed "<space id>|<days>" (30 days when the days do not read).
APP_EXPORT extern const ProviderDef menuAnalyticsProvider;
