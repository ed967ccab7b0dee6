/*
 * Turns calls about a space's digital menu into requests on the shared ApiClient and checks the
 * shape of the JSON it hands back as Qt maps and lists. A method builds its path, query or body,
 * awaits the client, then passes the answer to listOf, readObjectOf or objectOf; that choice
 * decides whether an empty answer is an error. The loaders in the anonymous namespace adapt these
 * methods to providers: they take the key from the ProviderRef, find the container's MenuApi and
 * return the answer as a QVariant. The ProviderDef objects at the end give the loaders their names
 * and say which values are kept.
 */
#include "menu_api.h"

#include <QUuid>

#include "core/api/api_client.h"

namespace {
// The list path, shared by commandes and commandesLues; calls on a single order build theirs with
// apiPath, so a change here must be repeated there.
const QString kCommandes = QStringLiteral("/vovad/menu/commandes");

// A change of an order goes out with a key of its own: when its connection
// closes before the answer, Qt's network stack sends the request again by
// itself, and the back end must answer that copy without applying it twice.
RequestOptions uneFois() {
    // The key is drawn at each call, so two separate changes never share one. Build the options
    // once per change and don't reuse them for another.
    RequestOptions options;
    options.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return options;
}

// The filter of the reads that concern one space; analytics adds its days to the map returned
// here.
QueryParams espaceQuery(const QString &espaceId) {
    QueryParams query;
    query.insert(QStringLiteral("espaceId"), espaceId);
    return query;
}

// The reads of one space, keyed by the space's id.
using SpaceRead = QCoro::Task<QVariantMap> (MenuApi::*)(QString);
using SpaceListRead = QCoro::Task<QVariantList> (MenuApi::*)(QString);

// The member pointer picks the read, so one coroutine serves all the object reads keyed by space
// id. Both uses of `ref` come before the wait.
QCoro::Task<QVariant> readSpaceObject(ProviderRef &ref, SpaceRead read) {
    MenuApi *menu = MenuApi::of(ref.container());
    const QVariantMap answer = co_await (menu->*read)(ref.arg().toString());
    co_return answer;
}

// The twin of readSpaceObject for list reads: the QVariant returned holds the whole list as one
// value.
QCoro::Task<QVariant> readSpaceList(ProviderRef &ref, SpaceListRead read) {
    MenuApi *menu = MenuApi::of(ref.container());
    const QVariantList answer = co_await (menu->*read)(ref.arg().toString());
    co_return answer;
}

// commandes takes two optionals, so it doesn't fit SpaceListRead and needs its own loader. An
// empty key is still a present optional: espaceId would go out empty, not be left out.
QCoro::Task<QVariant> loadCommandesEspace(ProviderRef &ref) {
    MenuApi *menu = MenuApi::of(ref.container());
    const std::optional<QString> espaceId = ref.arg().toString();
    const QVariantList orders = co_await menu->commandes(espaceId);
    co_return orders;
}

// Passing nullopt leaves espaceId out of the query, so the status is the one filter sent and the
// orders are not narrowed to a space.
QCoro::Task<QVariant> loadCommandesEnAttente(ProviderRef &ref) {
    MenuApi *menu = MenuApi::of(ref.container());
    const std::optional<QString> statut = QStringLiteral("EN_ATTENTE");
    const QVariantList orders = co_await menu->commandes(std::nullopt, statut);
    co_return orders;
}

// There is no key to read here; `ref` serves to reach the container.
QCoro::Task<QVariant> loadPromos(ProviderRef &ref) {
    MenuApi *menu = MenuApi::of(ref.container());
    const QVariantList promos = co_await menu->promos();
    co_return promos;
}

// Splits the key back into its two parts: "abc|7" asks for 7 days of space "abc", while "abc|" and
// "abc|x" ask for 30. A key without the bar throws before any request goes out.
QCoro::Task<QVariant> loadAnalytics(ProviderRef &ref) {
    const QString key = ref.arg().toString();
    if (!key.contains(u'|'))
        throw ProgrammingError("clé d'analyse sans « | »");
    // The test above guarantees at least two pieces, so at(0) and at(1) are in range even when one
    // of them is empty.
    const QStringList pieces = key.split(u'|');
    bool ok = false;
    int days = pieces.at(1).toInt(&ok);
    if (!ok)
        days = 30;
    MenuApi *menu = MenuApi::of(ref.container());
    const QVariantMap answer = co_await menu->analytics(pieces.at(0), days);
    co_return answer;
}

// (Built outside the coroutines: GCC 12 mishandles lambdas created inside them.)
ApiClient::Reader readList() {
    // listOf is static and the lambda captures nothing, so it can run on a pool thread without
    // touching a MenuApi. The std::any must hold exactly a QVariantList, since commandes casts it
    // back to that type.
    return [](const QJsonValue &answer) { return std::any(MenuApi::listOf(answer)); };
}

// The reader owns `read` by moving it in, so it doesn't depend on the caller's copy. listOf runs
// first: `read` is given nothing but checked lists of objects.
ApiClient::Reader readListThen(MenuApi::LectureCommandes read) {
    return [read = std::move(read)](const QJsonValue &answer) { return read(MenuApi::listOf(answer)); };
}

// The value is a pointer to the container's own client, not a copy, so code that takes it from the
// provider must not delete it.
QCoro::Task<QVariant> loadMenuApi(ProviderRef &ref) {
    co_return QVariant::fromValue<QObject *>(MenuApi::of(ref.container()));
}
} // namespace

// The container is also the parent, so this client is destroyed with it at the latest.
MenuApi::MenuApi(ProviderContainer *container)
    : QObject(container), m_api(container->notifier<ApiClient>()) {}

// The client is held as a plain pointer and not owned: `api` must outlive this object and the
// requests it has under way.
MenuApi::MenuApi(ApiClient *api, QObject *parent) : QObject(parent), m_api(api) {}

MenuApi *MenuApi::of(ProviderContainer *container) {
    return container->notifier<MenuApi>();
}

// All or nothing: [] gives an empty list, but [{"id":"a"}, 3] throws because of its second item. A
// caller never receives a list with records silently missing.
QVariantList MenuApi::listOf(const QJsonValue &answer) {
    if (!answer.isArray())
        throw FormatError(QStringLiteral("La réponse n'est pas une liste"));
    QVariantList records;
    for (const QJsonValue &item : answer.toArray()) {
        if (!item.isObject())
            throw FormatError(QStringLiteral("Un élément de la liste n'est pas un objet"));
        records.append(item.toObject().toVariantMap());
    }
    return records;
}

// Null, undefined, a list or a plain value throws. An empty object {} passes and gives an empty
// map, so callers still have to allow for missing keys.
QVariantMap MenuApi::readObjectOf(const QJsonValue &answer) {
    if (!answer.isObject())
        throw FormatError(QStringLiteral("La réponse n'est pas un objet"));
    return answer.toObject().toVariantMap();
}

// Null and undefined are the two answers let through as empty. A list or a text still throws
// FormatError, although the request itself went through.
QVariantMap MenuApi::objectOf(const QJsonValue &answer) {
    // The change is made; an empty answer only means there is nothing to show.
    if (answer.isUndefined() || answer.isNull())
        return {};
    return readObjectOf(answer);
}

// With just livreurPlaque and a preparation time of 20 given, the body holds statut, livreurPlaque
// and tempsPreparationMin; the other keys are left out rather than sent as null.
QJsonObject MenuApi::livraisonBody(const QString &statut, const LivraisonDetails &details) {
    QJsonObject body{{QStringLiteral("statut"), statut}};
    // The table holds pointers to the optionals inside `details`, without copying them; it must
    // not outlive this call.
    const std::pair<const char *, const std::optional<QString> *> texts[] = {
        {"livreurNom", &details.livreurNom},     {"livreurTel", &details.livreurTel},
        {"livreurPhoto", &details.livreurPhoto}, {"livreurPlaque", &details.livreurPlaque},
        {"livreurMoto", &details.livreurMoto},
    };
    // The test is on presence, not content: an empty text that was given is sent. In **value the
    // first star follows the pointer and the second opens the optional.
    for (const auto &[key, value] : texts)
        if (value->has_value())
            body.insert(QLatin1String(key), **value);
    // Presence counts here too, so a given 0 is sent.
    if (details.tempsPreparationMin)
        body.insert(QStringLiteral("tempsPreparationMin"), *details.tempsPreparationMin);
    return body;
}

// Builds the body of a product creation, the same fields going out whatever their value, except
// description and options, which need to be present.
QJsonObject MenuApi::produitBody(const NouveauProduitMenu &produit) {
    QJsonObject body{
        {QStringLiteral("espaceId"), produit.espaceId},
        {QStringLiteral("nom"), produit.nom},
        {QStringLiteral("prix"), produit.prix},
    };
    if (produit.description)
        body.insert(QStringLiteral("description"), *produit.description);
    body.insert(QStringLiteral("categorie"), produit.categorie);
    body.insert(QStringLiteral("images"), QJsonArray::fromStringList(produit.images));
    body.insert(QStringLiteral("disponible"), produit.disponible);
    // Fixed at 0: NouveauProduitMenu has no member for it, so a caller can't choose another value
    // here.
    body.insert(QStringLiteral("ordre"), 0);
    if (produit.options)
        body.insert(QStringLiteral("options"), *produit.options);
    body.insert(QStringLiteral("typeArticle"), produit.typeArticle);
    body.insert(QStringLiteral("caution"), produit.caution);
    // A stock of 0 goes out as 0 and an absent one as an explicit null, which keeps "none left"
    // apart from "not counted".
    body.insert(QStringLiteral("stock"),
                produit.stock ? QJsonValue(*produit.stock) : QJsonValue(QJsonValue::Null));
    return body;
}

// Parameters are taken by value, here and in the other request coroutines, so that they live in
// the coroutine's frame. A reference to a caller's temporary could dangle once the coroutine is
// suspended.
QCoro::Task<QVariantList> MenuApi::commandes(std::optional<QString> espaceId, std::optional<QString> statut) {
    QueryParams query;
    if (espaceId)
        query.insert(QStringLiteral("espaceId"), *espaceId);
    if (statut)
        query.insert(QStringLiteral("statut"), *statut);
    const ApiClient::Reader read = readList();
    const std::any answer = co_await m_api->getOffThread(kCommandes, query, read);
    // This cast throws std::bad_any_cast for any other type, so it must change together with
    // readList.
    co_return std::any_cast<QVariantList>(answer);
}

// The result is whatever `read` put in the std::any, and the caller must cast it to that same
// type. As `read` runs on a pool thread, it must not touch objects that belong to the interface
// thread.
QCoro::Task<std::any> MenuApi::commandesLues(std::optional<QString> espaceId, LectureCommandes read) {
    QueryParams query;
    if (espaceId)
        query.insert(QStringLiteral("espaceId"), *espaceId);
    const ApiClient::Reader reader = readListThen(std::move(read));
    co_return co_await m_api->getOffThread(kCommandes, query, reader);
}

// The answer is dropped unread: the change counts as made when the wait ends without an exception.
QCoro::Task<void> MenuApi::setCommandeStatut(QString commandeId, QString statut) {
    const QString path = apiPath({"/vovad/menu/commandes/", pathId(commandeId), "/statut"});
    QJsonObject body;
    body.insert(QStringLiteral("statut"), statut);
    const RequestOptions options = uneFois();
    co_await m_api->patch(path, body, options);
}

// The path says the whole change, so nullopt is passed in place of a body.
QCoro::Task<void> MenuApi::payerCommande(QString commandeId) {
    const QString path = apiPath({"/vovad/menu/commandes/", pathId(commandeId), "/payer"});
    const RequestOptions options = uneFois();
    co_await m_api->patch(path, std::nullopt, options);
}

// The body is built before the wait from the caller's details; the result is an empty map when the
// back end answers with nothing, so a screen can't count on the order's fields.
QCoro::Task<QVariantMap> MenuApi::setLivraison(QString commandeId, QString statut, LivraisonDetails details) {
    const QString path = apiPath({"/vovad/menu/commandes/", pathId(commandeId), "/livraison"});
    const QJsonObject body = livraisonBody(statut, details);
    const RequestOptions options = uneFois();
    const QJsonValue answer = co_await m_api->patch(path, body, options);
    co_return objectOf(answer);
}

// Works like setLivraison, with the status as the whole body.
QCoro::Task<QVariantMap> MenuApi::setLocation(QString commandeId, QString statut) {
    const QString path = apiPath({"/vovad/menu/commandes/", pathId(commandeId), "/location"});
    QJsonObject body;
    body.insert(QStringLiteral("statut"), statut);
    const RequestOptions options = uneFois();
    const QJsonValue answer = co_await m_api->patch(path, body, options);
    co_return objectOf(answer);
}

QCoro::Task<QVariantMap> MenuApi::scan(QString tableToken) {
    const QString path = apiPath({"/vovad/menu/scan/", pathId(tableToken)});
    const QJsonValue answer = co_await m_api->get(path);
    // A read, not a change: nothing to show is a fault here.
    co_return readObjectOf(answer);
}

// The table's id in the path is all that is sent. An empty answer gives an empty map, not an
// error.
QCoro::Task<QVariantMap> MenuApi::cloturerTable(QString tableId) {
    const QString path = apiPath({"/vovad/menu/tables/", pathId(tableId), "/cloturer"});
    const QJsonValue answer = co_await m_api->patch(path);
    co_return objectOf(answer);
}

QCoro::Task<QVariantList> MenuApi::tables(QString espaceId) {
    const QueryParams query = espaceQuery(espaceId);
    const QJsonValue answer = co_await m_api->get(QStringLiteral("/vovad/menu/tables"), query);
    co_return listOf(answer);
}

QCoro::Task<void> MenuApi::deleteTable(QString tableId) {
    const QString path = apiPath({"/vovad/menu/tables/", pathId(tableId)});
    co_await m_api->del(path);
}

QCoro::Task<QVariantList> MenuApi::produits(QString espaceId) {
    const QueryParams query = espaceQuery(espaceId);
    const QJsonValue answer = co_await m_api->get(QStringLiteral("/vovad/menu/produits"), query);
    co_return listOf(answer);
}

// `fields` goes out untouched: the caller decides which keys are changed, and nothing is filled in
// as produitBody does. An empty object would still make a request.
QCoro::Task<QVariantMap> MenuApi::updateProduit(QString produitId, QJsonObject fields) {
    const QString path = apiPath({"/vovad/menu/produits/", pathId(produitId)});
    const QJsonValue answer = co_await m_api->patch(path, fields);
    co_return objectOf(answer);
}

QCoro::Task<void> MenuApi::deleteProduit(QString produitId) {
    const QString path = apiPath({"/vovad/menu/produits/", pathId(produitId)});
    co_await m_api->del(path);
}

QCoro::Task<QVariantList> MenuApi::promos() {
    const QJsonValue answer = co_await m_api->get(QStringLiteral("/vovad/menu/promos"));
    co_return listOf(answer);
}

// Sends the wanted state instead of flipping the current one, so the same call made twice asks for
// the same result.
QCoro::Task<void> MenuApi::togglePromo(QString promoId, bool actif) {
    const QString path = apiPath({"/vovad/menu/promos/", pathId(promoId)});
    QJsonObject body;
    body.insert(QStringLiteral("actif"), actif);
    co_await m_api->patch(path, body);
}

QCoro::Task<void> MenuApi::deletePromo(QString promoId) {
    const QString path = apiPath({"/vovad/menu/promos/", pathId(promoId)});
    co_await m_api->del(path);
}

// No provider below wraps this read or vitrineConfig; a caller awaits them directly and holds the
// result itself.
QCoro::Task<QVariantMap> MenuApi::fideliteConfig(QString espaceId) {
    const QueryParams query = espaceQuery(espaceId);
    const QJsonValue answer = co_await m_api->get(QStringLiteral("/vovad/menu/fidelite-config"), query);
    co_return readObjectOf(answer);
}

// All six values go out at each call, so a caller changing one setting must pass the current
// values of the others.
QCoro::Task<QVariantMap> MenuApi::setFideliteConfig(QString espaceId, bool active, int seuil,
                                                    int recompensePct, bool parrainageActive,
                                                    int parrainageBonusPct) {
    QJsonObject body;
    body.insert(QStringLiteral("espaceId"), espaceId);
    body.insert(QStringLiteral("active"), active);
    body.insert(QStringLiteral("seuil"), seuil);
    body.insert(QStringLiteral("recompensePct"), recompensePct);
    body.insert(QStringLiteral("parrainageActive"), parrainageActive);
    body.insert(QStringLiteral("parrainageBonusPct"), parrainageBonusPct);
    const QJsonValue answer = co_await m_api->put(QStringLiteral("/vovad/menu/fidelite-config"), body);
    co_return objectOf(answer);
}

QCoro::Task<QVariantMap> MenuApi::retraitConfig(QString espaceId) {
    const QueryParams query = espaceQuery(espaceId);
    const QJsonValue answer = co_await m_api->get(QStringLiteral("/vovad/menu/retrait-config"), query);
    co_return readObjectOf(answer);
}

// As with setFideliteConfig, the full set is sent: an empty `zones` or `whatsapps` goes out as an
// empty array, not as "unchanged".
QCoro::Task<QVariantMap> MenuApi::setRetraitConfig(QString espaceId, bool surPlaceActive, bool emporterActive,
                                                   bool livraisonActive, int fraisLivraison, QJsonArray zones,
                                                   QJsonArray whatsapps) {
    QJsonObject body;
    body.insert(QStringLiteral("espaceId"), espaceId);
    body.insert(QStringLiteral("surPlaceActive"), surPlaceActive);
    body.insert(QStringLiteral("emporterActive"), emporterActive);
    body.insert(QStringLiteral("livraisonActive"), livraisonActive);
    body.insert(QStringLiteral("fraisLivraison"), fraisLivraison);
    body.insert(QStringLiteral("zones"), zones);
    body.insert(QStringLiteral("whatsapps"), whatsapps);
    const QJsonValue answer = co_await m_api->put(QStringLiteral("/vovad/menu/retrait-config"), body);
    co_return objectOf(answer);
}

QCoro::Task<QVariantMap> MenuApi::vitrineConfig(QString espaceId) {
    const QueryParams query = espaceQuery(espaceId);
    const QJsonValue answer = co_await m_api->get(QStringLiteral("/vovad/menu/vitrine-config"), query);
    co_return readObjectOf(answer);
}

// An empty `videoUrl` is sent as it is, and the answer is not read.
QCoro::Task<void> MenuApi::setVitrineConfig(QString espaceId, QString videoUrl) {
    QJsonObject body;
    body.insert(QStringLiteral("espaceId"), espaceId);
    body.insert(QStringLiteral("videoUrl"), videoUrl);
    co_await m_api->put(QStringLiteral("/vovad/menu/vitrine-config"), body);
}

QCoro::Task<QVariantMap> MenuApi::avis(QString espaceId) {
    const QueryParams query = espaceQuery(espaceId);
    const QJsonValue answer = co_await m_api->get(QStringLiteral("/vovad/menu/avis"), query);
    co_return readObjectOf(answer);
}

// The period travels as text in the query, 30 becoming days=30. Its range is not checked here.
QCoro::Task<QVariantMap> MenuApi::analytics(QString espaceId, int days) {
    QueryParams query = espaceQuery(espaceId);
    query.insert(QStringLiteral("days"), QString::number(days));
    const QJsonValue answer = co_await m_api->get(QStringLiteral("/vovad/menu/analytics"), query);
    co_return readObjectOf(answer);
}

QCoro::Task<QVariantMap> MenuApi::statsJournee(QString espaceId) {
    const QueryParams query = espaceQuery(espaceId);
    const QJsonValue answer = co_await m_api->get(QStringLiteral("/vovad/menu/stats/tables"), query);
    co_return readObjectOf(answer);
}

QCoro::Task<QVariantMap> MenuApi::menuLien(QString espaceId) {
    const QueryParams query = espaceQuery(espaceId);
    const QJsonValue answer = co_await m_api->get(QStringLiteral("/vovad/menu/lien"), query);
    co_return readObjectOf(answer);
}

// The closing `false` marks a provider whose value is kept. The pending orders, the promo codes
// and the analytics leave it out and are released.
const ProviderDef menuApiProvider(QStringLiteral("menuApiProvider"), loadMenuApi, false);
const ProviderDef menuCommandesProvider(QStringLiteral("menuCommandesProvider"), loadCommandesEspace, false);
const ProviderDef menuCommandesEnAttenteProvider(QStringLiteral("menuCommandesEnAttenteProvider"),
                                                 loadCommandesEnAttente);
// These lambdas are not coroutines: they forward to a named one and return its task, so no
// coroutine depends on a lambda object. The method passed must match SpaceRead or SpaceListRead
// exactly.
const ProviderDef menuStatsJourProvider(
    QStringLiteral("menuStatsJourProvider"),
    [](ProviderRef &ref) { return readSpaceObject(ref, &MenuApi::statsJournee); }, false);
const ProviderDef menuTablesProvider(
    QStringLiteral("menuTablesProvider"),
    [](ProviderRef &ref) { return readSpaceList(ref, &MenuApi::tables); }, false);
const ProviderDef menuProduitsProvider(
    QStringLiteral("menuProduitsProvider"),
    [](ProviderRef &ref) { return readSpaceList(ref, &MenuApi::produits); }, false);
const ProviderDef menuPromosProvider(QStringLiteral("menuPromosProvider"), loadPromos);
const ProviderDef menuRetraitConfigProvider(
    QStringLiteral("menuRetraitConfigProvider"),
    [](ProviderRef &ref) { return readSpaceObject(ref, &MenuApi::retraitConfig); }, false);
const ProviderDef menuAvisProvider(
    QStringLiteral("menuAvisProvider"), [](ProviderRef &ref) { return readSpaceObject(ref, &MenuApi::avis); },
    false);
const ProviderDef menuLienProvider(
    QStringLiteral("menuLienProvider"),
    [](ProviderRef &ref) { return readSpaceObject(ref, &MenuApi::menuLien); }, false);
// Its key must have the form MenuAnalyticsModel::cle documents, or loadAnalytics throws.
const ProviderDef menuAnalyticsProvider(QStringLiteral("menuAnalyticsProvider"), loadAnalytics);
