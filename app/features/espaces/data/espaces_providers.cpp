/*
 * Loads the spaces data from the back end and registers the QML screens that show it. Each
 * provider definition pairs a name with a coroutine that sends a request through the container's
 * ApiClient, checks the JSON shape and hands back plain variant maps or lists. An answer of the
 * wrong shape throws instead of giving an empty result, so a screen can tell a failure from an
 * empty list. The detail and calendar loaders take what to fetch from the provider's argument.
 */
#include "espaces_providers.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/api/api_client.h"
#include "core/navigation/navigator.h"

namespace {
ApiClient *apiOf(ProviderRef &ref) {
    return ref.container()->notifier<ApiClient>();
}

QCoro::Task<QVariant> loadEspaces(ProviderRef &ref) {
    const QJsonValue answer =
        co_await apiOf(ref)->getCached(QStringLiteral("/vovad/espaces"), QueryParams(), QJsonValue::Array);
    // A wrong shape will not fix itself: no retry.
    if (!answer.isArray())
        throw ProgrammingError("la liste des espaces n'est pas un tableau");
    QVariantList records;
    // An entry that is not an object is dropped and the rest of the list still loads; an empty
    // array gives an empty list, not an error.
    for (const QJsonValue &item : answer.toArray())
        if (item.isObject())
            records.append(item.toObject().toVariantMap());
    co_return records;
}

// A space is asked for by its id: without one there is nothing to ask the
// back end, and a request for "/vovad/espaces/" would be another call.
QString requiredId(const QString &id) {
    // Trimming serves the test alone: an id of two spaces is refused, while " 12 " is returned
    // with its spaces.
    if (id.trimmed().isEmpty())
        throw ProgrammingError("aucun espace désigné");
    return id;
}

QCoro::Task<QVariant> loadEspace(ProviderRef &ref) {
    const QString id = requiredId(ref.arg().toString());
    const QString path = apiPath({"/vovad/espaces/", pathId(id)});
    const QJsonValue answer = co_await apiOf(ref)->get(path);
    if (!answer.isObject())
        throw ProgrammingError("la fiche de l'espace n'est pas un objet");
    co_return answer.toObject().toVariantMap();
}

QCoro::Task<QVariant> loadCalendrier(ProviderRef &ref) {
    const QVariantMap key = ref.arg().toMap();
    const QString id = requiredId(key.value(QStringLiteral("id")).toString());
    QueryParams query;
    query.insert(QStringLiteral("annee"), QString::number(key.value(QStringLiteral("annee")).toInt()));
    query.insert(QStringLiteral("mois"), QString::number(key.value(QStringLiteral("mois")).toInt()));
    const QString path = apiPath({"/vovad/espaces/", pathId(id), "/calendrier"});
    const QJsonValue answer = co_await apiOf(ref)->get(path, query);
    if (!answer.isObject())
        throw ProgrammingError("le calendrier de l'espace n'est pas un objet");
    co_return answer.toObject().toVariantMap();
}

// The constant is there for its initialiser: the lambda registers the screens during static
// initialisation, and the value true is not read in this code.
const bool screensRegistered = [] {
    Navigator::registerScreen(QStringLiteral("EspacesScreen"),
                              QStringLiteral("features/espaces/presentation/EspacesScreen.qml"));
    Navigator::registerScreen(QStringLiteral("EspaceDetailScreen"),
                              QStringLiteral("features/espaces/presentation/EspaceDetailScreen.qml"));
    Navigator::registerScreen(QStringLiteral("EspaceFormScreen"),
                              QStringLiteral("features/espaces/presentation/EspaceFormScreen.qml"));
    Navigator::registerScreen(QStringLiteral("AnnonceZelkaFormScreen"),
                              QStringLiteral("features/espaces/presentation/AnnonceZelkaFormScreen.qml"));
    Navigator::registerScreen(QStringLiteral("EspacePhotoViewer"),
                              QStringLiteral("features/espaces/presentation/EspacePhotoViewer.qml"));
    return true;
}();
} // namespace

const ProviderDef espacesProvider(QStringLiteral("espacesProvider"), loadEspaces);
const ProviderDef espaceDetailProvider(QStringLiteral("espaceDetailProvider"), loadEspace);
const ProviderDef calendrierProvider(QStringLiteral("calendrierProvider"), loadCalendrier);

QVariantMap calendrierKey(const QString &espaceId, int year, int month) {
    // These three key names must stay the ones loadCalendrier reads, since a misspelt one would
    // reach it as an empty id or as 0.
    return {
        {QStringLiteral("id"), espaceId}, {QStringLiteral("annee"), year}, {QStringLiteral("mois"), month}};
}
