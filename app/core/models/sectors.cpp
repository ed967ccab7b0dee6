/*
 * Offers a fixed table of trades and reads or writes, over the back end, which of them an
 * organisation has declared. An answer that is not a JSON object becomes a FormatError, so a
 * caller of SectorsApi gets either an object or an exception. The provider goes through getKept()
 * and then primarySectorOf() to bring the answer down to one key, and turns a failure on the way
 * into "general". Sectors hands the same table to QML as plain maps.
 */
#include "sectors.h"

#include <QJsonArray>

#include "core/api/api_client.h"

// The list is built at the first call and lives until the program ends, so the returned reference
// stays valid. The order written here is the order of the list QML gets.
const QList<SectorInfo> &allSectors() {
    static const QList<SectorInfo> sectors{
        {QStringLiteral("maquis"), QStringLiteral("Maquis / Bar"), QStringLiteral("glass"),
         QStringLiteral("Caisse, commande à table par QR, bilan du soir.")},
        {QStringLiteral("restaurant"), QStringLiteral("Restaurant"), QStringLiteral("restaurant"),
         QStringLiteral("Caisse, commande à table, menu digital.")},
        {QStringLiteral("evenementiel"), QStringLiteral("Espace événementiel"), QStringLiteral("celebration"),
         QStringLiteral("Réservations, acompte en ligne, contrôle d'accès QR, devis.")},
        {QStringLiteral("traiteur"), QStringLiteral("Traiteur"), QStringLiteral("room_service"),
         QStringLiteral("Devis, ventes additionnelles, CRM, prestations.")},
        {QStringLiteral("general"), QStringLiteral("Généraliste (tout-en-un)"), QStringLiteral("apps"),
         QStringLiteral("Toutes les fonctions activées — pour ceux qui cumulent plusieurs métiers.")},
    };
    return sectors;
}

QCoro::Task<QJsonObject> SectorsApi::get() {
    const QJsonValue answer = co_await m_api->get(QStringLiteral("/organization/sectors"));
    if (!answer.isObject())
        throw FormatError(QStringLiteral("Réponse inattendue du serveur"));
    co_return answer.toObject();
}

// The expected type is handed to getCached(), yet the answer is checked again below: a kept answer
// meets the same condition as a fresh one before it is returned.
QCoro::Task<QJsonObject> SectorsApi::getKept() {
    const QueryParams none;
    const QJsonValue answer =
        co_await m_api->getCached(QStringLiteral("/organization/sectors"), none, QJsonValue::Object);
    if (!answer.isObject())
        throw FormatError(QStringLiteral("Réponse inattendue du serveur"));
    co_return answer.toObject();
}

// The keys are taken by value, so the coroutine holds its own copy while the request is pending.
// Their order goes into the array as given and matters: primarySectorOf() takes the first one as
// the main sector.
QCoro::Task<QJsonObject> SectorsApi::set(QStringList keys) {
    const QJsonObject body{{QStringLiteral("sectors"), QJsonArray::fromStringList(keys)}};
    const QJsonValue answer = co_await m_api->put(QStringLiteral("/organization/sectors"), body);
    if (!answer.isObject())
        throw FormatError(QStringLiteral("Réponse inattendue du serveur"));
    co_return answer.toObject();
}

// A missing "sectors", or one that is not an array, reads as an empty list and so gives "general".
// For example ["traiteur", "maquis"] gives "traiteur", while ["maquis", "general"] gives "general"
// although it comes second. The key is not compared with allSectors().
QString primarySectorOf(const QJsonObject &answer) {
    QStringList keys;
    for (const QJsonValue &v : answer.value(QStringLiteral("sectors")).toArray())
        keys.append(v.toString());
    if (keys.isEmpty() || keys.contains(QStringLiteral("general")))
        return QStringLiteral("general");
    return keys.first();
}

const ProviderDef primarySectorProvider(QStringLiteral("primarySectorProvider"),
                                        [](ProviderRef &ref) -> QCoro::Task<QVariant> {
                                            try {
                                                SectorsApi api(ref.container()->notifier<ApiClient>());
                                                // The last good answer while the back end cannot
                                                // be reached: the sector names the register's
                                                // categories, the same online and offline.
                                                co_return primarySectorOf(co_await api.getKept());
                                            } catch (...) {
                                                // Whatever was thrown ends here, so those who watch
                                                // the provider receive a usable key instead of an
                                                // error.
                                                co_return QStringLiteral("general");
                                            }
                                        });

// These four map keys are the names QML reads; renaming one breaks the screens without a compile
// error.
QVariantList Sectors::allAsList() const {
    QVariantList out;
    for (const SectorInfo &s : allSectors())
        out.append(QVariantMap{{QStringLiteral("key"), s.key},
                               {QStringLiteral("label"), s.label},
                               {QStringLiteral("icon"), s.icon},
                               {QStringLiteral("description"), s.description}});
    return out;
}
